// quill::fibers::fiber: the handle of a user fiber, move-only like
// std::thread. A fiber runs its function with its arguments (copied) on a
// stack of its own; with launch::queued (the default) it is made ready and the
// launcher continues, with launch::immediate it runs at once and the launcher
// is made ready. Without an allocator its stack is a default_stack
// (pooled_fixedsize_stack.hpp): guarded and reused. A joinable handle must be
// joined or detached before it is destroyed or assigned to; otherwise the
// program terminates.
#ifndef QUILL_FIBER_FIBER_HPP
#define QUILL_FIBER_FIBER_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/type_traits.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/fiber_record.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/fiber/pooled_fixedsize_stack.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quill::fibers {

// The handle of a user fiber; empty when default-constructed or moved from.
class QUILL_FIBERS_DECL fiber {
public:
    // The identity of a fiber, that of its context.
    using id = context::id;

    fiber() noexcept = default;

    // Launches fn(args...) (launch::queued) on a default_stack.
    template <class Fn, class... Args,
              std::enable_if_t<
                  !std::is_same_v<::quill::detail::remove_cvref_t<Fn>, fiber> &&
                      !std::is_same_v<::quill::detail::remove_cvref_t<Fn>, launch> &&
                      !std::is_same_v<::quill::detail::remove_cvref_t<Fn>, std::allocator_arg_t>,
                  int> = 0>
    explicit fiber(Fn&& fn, Args&&... args)
        : fiber(launch::queued, std::allocator_arg, default_stack(), std::forward<Fn>(fn),
                std::forward<Args>(args)...) {}

    // Launches fn(args...) with the given policy on a default_stack.
    template <
        class Fn, class... Args,
        std::enable_if_t<!std::is_same_v<::quill::detail::remove_cvref_t<Fn>, std::allocator_arg_t>,
                         int> = 0>
    fiber(launch policy, Fn&& fn, Args&&... args)
        : fiber(policy, std::allocator_arg, default_stack(), std::forward<Fn>(fn),
                std::forward<Args>(args)...) {}

    // Launches fn(args...) (launch::queued) on a stack from salloc.
    template <class StackAlloc, class Fn, class... Args>
    fiber(std::allocator_arg_t, StackAlloc&& salloc, Fn&& fn, Args&&... args)
        : fiber(launch::queued, std::allocator_arg, std::forward<StackAlloc>(salloc),
                std::forward<Fn>(fn), std::forward<Args>(args)...) {}

    // Launches fn(args...) with the given policy on a stack from salloc.
    template <class StackAlloc, class Fn, class... Args>
    fiber(launch policy, std::allocator_arg_t, StackAlloc&& salloc, Fn&& fn, Args&&... args)
        : m_impl(make_worker_(policy, std::forward<StackAlloc>(salloc), std::forward<Fn>(fn),
                              std::forward<Args>(args)...),
                 false) {
        start_();
    }

    ~fiber();
    fiber(fiber&& other) noexcept : m_impl(std::move(other.m_impl)) {}
    fiber& operator=(fiber&& other) noexcept;
    fiber(fiber const&) = delete;
    fiber& operator=(fiber const&) = delete;

    // Whether the handle refers to a fiber (not yet joined or detached).
    bool joinable() const noexcept { return static_cast<bool>(m_impl); }
    // The fiber's id, or id() for an empty handle.
    id get_id() const noexcept { return m_impl ? m_impl->get_id() : id(); }
    // Exchanges the fibers the two handles refer to.
    void swap(fiber& other) noexcept { m_impl.swap(other.m_impl); }

    // Waits for the fiber to end. fiber_error: joining oneself
    // (resource_deadlock_would_occur), an empty handle (invalid_argument).
    void join();
    // Lets the fiber run on without a handle. fiber_error for an empty one.
    void detach();

private:
    // Destroys the fiber's function and arguments as it leaves scope.
    template <class Call>
    struct call_release {
        std::optional<Call>& call;
        ~call_release() { call.reset(); }
    };

    template <class StackAlloc, class Fn, class... Args>
    static context* make_worker_(launch policy, StackAlloc&& salloc, Fn&& fn, Args&&... args) {
        using call_type = std::tuple<std::decay_t<Fn>, std::decay_t<Args>...>;
        auto body = [call = std::optional<call_type>(std::in_place, std::forward<Fn>(fn),
                                                     std::forward<Args>(args)...)](
                        quill::context::fiber&&) mutable -> quill::context::fiber {
            {
                // The function and its arguments (a lambda's captures) go as
                // soon as it returns or unwinds, on the fiber's own stack and
                // while it is still a fiber: their destructors may lock, wait
                // or join, and what they release (a promise, a lock, memory)
                // is released before anyone joins the fiber.
                call_release<call_type> const release{call};
                std::apply([](auto& f, auto&... a) { std::invoke(std::move(f), std::move(a)...); },
                           *call);
            }
            return context::active()->terminate();
        };
        // Two references: the scheduler drops one when the fiber has ended,
        // the handle the other (adopted by m_impl).
        return detail::make_context_on_stack<context>(std::decay_t<StackAlloc>(salloc),
                                                      std::move(body), std::uint64_t{2},
                                                      context::worker_context, policy);
    }

    void start_();

    detail::intrusive_ptr<context> m_impl;
};

// Exchanges the fibers of a and b.
inline void swap(fiber& a, fiber& b) noexcept {
    a.swap(b);
}

} // namespace quill::fibers

#endif
