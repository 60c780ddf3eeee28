// quill::context::fiber: a suspended machine context, owned. It is empty
// while the context it named runs. Destroying or overwriting a non-empty one
// unwinds that context: a forced_unwind exception is thrown on its stack, its
// destructors run, and it ends by switching back to the one that ordered it.
//
// The layout of these types is the same however the program that includes
// them is built: what a switch does for the sanitizers is chosen inside the
// library, by how the library itself was built.
#ifndef QUILL_FIBER_DETAIL_CONTINUATION_HPP
#define QUILL_FIBER_DETAIL_CONTINUATION_HPP

#include <quill/context/fcontext.hpp>
#include <quill/detail/config.hpp>

#include <cstddef>
#include <utility>

namespace quill::fibers::detail {

// The C++ run-time's exception-handling state of one stack (the exceptions
// being handled and the count of those in flight), which the run-time keeps
// per thread: a switch stores the running stack's and loads the target's.
struct eh_state {
    void* caught = nullptr;
    unsigned int uncaught = 0;
};

// What the library keeps of one stack across switches: its exception-handling
// state, and in sanitizer builds of the library what the sanitizers know of
// it (its ThreadSanitizer fiber and its bounds, zero until first learned for
// a thread's own stack).
struct switch_identity {
    eh_state eh;
    void* tsan_fiber = nullptr;
    void const* stack_bottom = nullptr;
    std::size_t stack_size = 0;
};

struct continuation_access;

} // namespace quill::fibers::detail

namespace quill::context {

namespace detail {

// Thrown on a context's stack to unwind it; carries the context to return to.
struct forced_unwind {
    fcontext_t from = nullptr;
    ::quill::fibers::detail::switch_identity* identity = nullptr;
};

} // namespace detail

class QUILL_FIBERS_DECL fiber {
public:
    fiber() noexcept = default;
    ~fiber() {
        if (m_fctx)
            unwind_();
    }

    fiber(fiber&& other) noexcept
        : m_fctx(std::exchange(other.m_fctx, nullptr)),
          m_identity(std::exchange(other.m_identity, nullptr)) {}
    fiber& operator=(fiber&& other) noexcept {
        if (this != &other) {
            fiber taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    fiber(fiber const&) = delete;
    fiber& operator=(fiber const&) = delete;

    // Switches to the context; returns the one that later switches back.
    fiber resume() &&;

    explicit operator bool() const noexcept { return m_fctx != nullptr; }
    bool operator!() const noexcept { return m_fctx == nullptr; }

    void swap(fiber& other) noexcept {
        std::swap(m_fctx, other.m_fctx);
        std::swap(m_identity, other.m_identity);
    }

private:
    friend struct ::quill::fibers::detail::continuation_access;

    void unwind_() noexcept;

    fcontext_t m_fctx = nullptr;
    // What the library keeps of the stack it resumes.
    ::quill::fibers::detail::switch_identity* m_identity = nullptr;
};

inline void swap(fiber& a, fiber& b) noexcept {
    a.swap(b);
}

} // namespace quill::context

#endif
