// What a running fiber does to itself, and the choice of a thread's
// scheduling algorithm.
#ifndef QUILL_FIBER_OPERATIONS_HPP
#define QUILL_FIBER_OPERATIONS_HPP

#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/fiber/fiber.hpp>
#include <quill/fiber/properties.hpp>
#include <quill/fiber/scheduler.hpp>

#include <chrono>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace quill::fibers {

namespace detail {

// now + d without overflow: a huge duration means no deadline.
template <class Rep, class Period>
std::chrono::steady_clock::time_point after(std::chrono::duration<Rep, Period> const& d) {
    using steady = std::chrono::steady_clock;
    auto const now = steady::now();
    if (d <= d.zero())
        return now;
    if (std::chrono::duration<double, std::nano>(d).count() >=
        std::chrono::duration<double, std::nano>(steady::time_point::max() - now).count())
        return steady::time_point::max();
    return now + std::chrono::ceil<steady::duration>(d);
}

// A deadline of any clock as a steady-clock time point; one beyond the
// steady clock's range means no deadline.
template <class Clock, class Duration>
std::chrono::steady_clock::time_point
to_steady(std::chrono::time_point<Clock, Duration> const& tp) {
    using steady = std::chrono::steady_clock;
    if constexpr (std::is_same_v<Clock, steady> && std::is_same_v<Duration, steady::duration>)
        return tp;
    else
        return after(tp - Clock::now());
}

} // namespace detail

namespace this_fiber {

// The running fiber's id; it stays the same wherever the fiber runs.
inline fiber::id get_id() {
    return context::active()->get_id();
}

// Lets every other ready fiber of this thread run once.
QUILL_FIBERS_DECL void yield();

// Suspends the running fiber (not the thread) until the deadline.
template <class Clock, class Duration>
void sleep_until(std::chrono::time_point<Clock, Duration> const& deadline) {
    auto const steady_deadline = detail::to_steady(deadline);
    context* active = context::active();
    while (std::chrono::steady_clock::now() < steady_deadline)
        active->wait_until(steady_deadline);
}

// Suspends the running fiber for at least `duration`.
template <class Rep, class Period>
void sleep_for(std::chrono::duration<Rep, Period> const& duration) {
    sleep_until(detail::after(duration));
}

// The running fiber's properties of type P, as made by a properties-aware
// algorithm. std::bad_cast if there are none of that type.
template <class P>
P& properties() {
    context* active = context::active();
    fiber_properties* props = active->get_properties();
    if (!props) {
        // The algorithm makes a fiber's properties when it becomes ready.
        yield();
        props = active->get_properties();
    }
    P* typed = dynamic_cast<P*>(props);
    if (!typed)
        throw std::bad_cast();
    return *typed;
}

} // namespace this_fiber

// Installs a new Algo on the calling thread; the thread's ready fibers move to
// it.
template <class Algo, class... Args>
void use_scheduling_algorithm(Args&&... args) {
    context::active()->get_scheduler()->set_algo(
        detail::intrusive_ptr<algo::algorithm>(new Algo(std::forward<Args>(args)...)));
}

// Whether the calling thread has fibers ready to run.
inline bool has_ready_fibers() {
    return context::active()->get_scheduler()->has_ready_fibers();
}

} // namespace quill::fibers

#endif
