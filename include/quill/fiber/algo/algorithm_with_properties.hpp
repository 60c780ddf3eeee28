// Base of algorithms that keep per-fiber properties of type PROPS (derived
// from fiber_properties): it gives each fiber its properties object when it
// first becomes ready and passes it to awakened().
#ifndef QUILL_FIBER_ALGO_ALGORITHM_WITH_PROPERTIES_HPP
#define QUILL_FIBER_ALGO_ALGORITHM_WITH_PROPERTIES_HPP

#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/properties.hpp>

#include <type_traits>

namespace quill::fibers::algo {

// An algorithm whose every fiber has properties of type PROPS (derived from
// fiber_properties), made when the fiber first becomes ready.
template <class PROPS>
class algorithm_with_properties : public algorithm_with_properties_base {
    static_assert(std::is_base_of_v<fiber_properties, PROPS>);

public:
    using properties_type = PROPS; // the properties' type

    void awakened(context* ctx) noexcept final {
        fiber_properties* props = get_properties(ctx);
        if (!props) {
            props = new_properties(ctx);
            set_properties(ctx, props);
        }
        props->set_algorithm(this);
        awakened(ctx, properties(ctx));
    }

    // `ctx` has become ready; `props` are its properties.
    virtual void awakened(context* ctx, PROPS& props) noexcept = 0;

    // The fiber's properties.
    PROPS& properties(context* ctx) noexcept { return static_cast<PROPS&>(*get_properties(ctx)); }

    void properties_changed(context* ctx, fiber_properties* props) noexcept final {
        property_change(ctx, *static_cast<PROPS*>(props));
    }
    // A ready fiber's properties changed (re-sort it, say). Does nothing by
    // default.
    virtual void property_change(context*, PROPS&) noexcept {}

    // Makes the properties object of a fiber that has none yet.
    virtual fiber_properties* new_properties(context* ctx) { return new PROPS(ctx); }
};

} // namespace quill::fibers::algo

#endif
