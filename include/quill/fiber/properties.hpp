// Per-fiber scheduling properties, owned by the fiber's context. A
// properties-aware algorithm creates them and is told when they change.
#ifndef QUILL_FIBER_PROPERTIES_HPP
#define QUILL_FIBER_PROPERTIES_HPP

#include <quill/detail/config.hpp>

namespace quill::fibers {

class context;

namespace algo {
class algorithm;
}

// The base of the per-fiber properties a properties-aware algorithm reads
// (see algo::algorithm_with_properties); derive and add the properties.
// Exported as a whole: the inline constructors of a derived class in another
// module (a program's properties) need the vtable, which Windows exports only
// with the class.
class QUILL_FIBERS_DECL fiber_properties {
public:
    // The properties of the fiber `ctx`.
    explicit fiber_properties(context* ctx) noexcept : m_ctx(ctx) {}
    fiber_properties(fiber_properties const&) noexcept = default;
    fiber_properties& operator=(fiber_properties const&) noexcept = default;
    virtual ~fiber_properties();

    // The algorithm to tell of changes (set by the algorithm).
    void set_algorithm(algo::algorithm* algo) noexcept { m_algo = algo; }

protected:
    // Call after changing a property: a ready fiber is re-sorted at once, any
    // other one when it next becomes ready.
    void notify() noexcept;

private:
    context* m_ctx;
    algo::algorithm* m_algo = nullptr;
};

} // namespace quill::fibers

#endif
