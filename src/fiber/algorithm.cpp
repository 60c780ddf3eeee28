/*
 * Links fibers' properties to the scheduling algorithm that orders by them.
 */
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/properties.hpp>

namespace quill::fibers {

algo::algorithm::~algorithm() = default;

fiber_properties* algo::algorithm_with_properties_base::get_properties(context* ctx) noexcept {
    return ctx->get_properties();
}

void algo::algorithm_with_properties_base::set_properties(context* ctx,
                                                          fiber_properties* props) noexcept {
    // The context deletes the properties it held before, so it owns props from here on.
    ctx->set_properties(props);
}

fiber_properties::~fiber_properties() = default;

void fiber_properties::notify() noexcept {
    // A fiber outside the ready queue has no position there to update.
    if (m_algo && m_ctx->ready_is_linked())
        static_cast<algo::algorithm_with_properties_base*>(m_algo)->properties_changed(m_ctx, this);
}

} // namespace quill::fibers
