/*
 * Starts, joins and lets go of fibers through a handle that holds the fiber's context in m_impl.
 * Once start_() has launched a fiber, its handle must be joined, detached or moved from before it
 * is destroyed or assigned to; otherwise std::terminate() runs, except for destruction during the
 * unwinding at process end.
 */
#include <quill/fiber/exceptions.hpp>
#include <quill/fiber/fiber.hpp>
#include <quill/fiber/scheduler.hpp>

#include <exception>
#include <system_error>

namespace quill::fibers {

fiber::~fiber() {
    if (!joinable())
        return;
    // A handle on the stack of a fiber unwound at the end of the process
    // lets its fiber go, which is unwound in turn.
    if (context::active()->is_unwinding_at_exit())
        m_impl.reset();
    else
        std::terminate();
}

fiber& fiber::operator=(fiber&& other) noexcept {
    if (joinable())
        std::terminate();
    if (this != &other)
        m_impl = std::move(other.m_impl);
    return *this;
}

void fiber::start_() {
    context* active = context::active();
    active->attach(m_impl.get());
    // Attached first, since an immediate fiber gets control inside resume(), while a queued one
    // waits for the scheduler.
    switch (m_impl->get_policy()) {
    case launch::immediate:
        m_impl->resume(active);
        break;
    case launch::queued:
        active->get_scheduler()->schedule(m_impl.get());
        break;
    }
}

void fiber::join() {
    // A fiber waiting for its own end would never wake.
    if (context::active()->get_id() == get_id())
        throw fiber_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                          "quill fiber: trying to join itself");
    if (!joinable())
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: fiber not joinable");
    m_impl->join();
    // Let go only after the wait, which uses the context; a second join() then throws
    // invalid_argument.
    m_impl.reset();
}

void fiber::detach() {
    if (!joinable())
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: fiber not joinable");
    m_impl.reset();
}

} // namespace quill::fibers
