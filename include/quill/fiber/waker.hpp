// Wakers and wait queues: the pieces every blocking operation is made of.
//
// A waker is a one-shot ticket for one suspension of one fiber: it holds the
// context and the wake-up generation it was issued for. Copies of a ticket may
// be handed out (a wait-queue entry and a deadline, say); the first that fires
// makes the fiber ready, every later one finds the generation moved on and
// does nothing.
//
// A wait_queue holds the fibers blocked on one object. Its entries live on the
// blocked fibers' own stacks, so blocking allocates nothing. It has no lock of
// its own: every call happens under the spinlock of the object that owns it.
#ifndef QUILL_FIBER_WAKER_HPP
#define QUILL_FIBER_WAKER_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace quill::fibers {

class context;

// A ticket to wake one suspension of a fiber: of all copies of a ticket only
// the first wake() counts, and none after the fiber has been resumed.
class QUILL_FIBERS_DECL waker {
public:
    waker() noexcept = default; // wakes nothing
    // The ticket of `ctx` for its suspension number `epoch`.
    waker(context* ctx, std::uint64_t epoch) noexcept : m_ctx(ctx), m_epoch(epoch) {}

    // Makes the fiber ready if this ticket is still current; true if it was.
    bool wake() const noexcept;

private:
    context* m_ctx = nullptr;
    std::uint64_t m_epoch = 0;
};

// A waker that a wait_queue can link in (it lives on the waiting fiber's stack).
class QUILL_FIBERS_DECL waker_with_hook : public waker {
public:
    explicit waker_with_hook(waker&& w) noexcept : waker(std::move(w)) {} // takes the ticket
    waker_with_hook(waker_with_hook const& other) noexcept : waker(other) {}
    waker_with_hook(waker_with_hook&& other) noexcept : waker(std::move(other)) {}
    waker_with_hook& operator=(waker_with_hook const& other) noexcept {
        waker::operator=(other);
        return *this;
    }
    waker_with_hook& operator=(waker_with_hook&& other) noexcept {
        waker::operator=(std::move(other));
        return *this;
    }

    // Whether it is in a wait queue.
    bool is_linked() const noexcept { return m_next != nullptr && m_next != this; }

private:
    friend class wait_queue;
    waker_with_hook* m_next = nullptr;
};

// The fibers waiting for something (a mutex, a condition), first come first
// woken; guarded by a spinlock of its owner.
class QUILL_FIBERS_DECL wait_queue {
public:
    using time_point = std::chrono::steady_clock::time_point; // deadlines

    wait_queue() noexcept { m_first = m_last = sentinel_(); } // empty
    wait_queue(wait_queue&& other) noexcept;
    wait_queue& operator=(wait_queue&& other) noexcept;
    ~wait_queue();

    // Queues `active` and suspends it; returns once it has been notified, with
    // `lk` (held on entry, guarding this queue) released.
    void suspend_and_wait(std::unique_lock<detail::spinlock_ttas>& lk, context* active);
    // As suspend_and_wait, but gives up at `deadline`: true if notified before
    // it. `lk` is released in both cases.
    bool suspend_and_wait_until(std::unique_lock<detail::spinlock_ttas>& lk, context* active,
                                time_point const& deadline);
    // Wakes the first waiter whose ticket is still current.
    void notify_one() noexcept;
    void notify_all() noexcept;  // wakes every waiter
    bool empty() const noexcept; // no waiter

private:
    // The queue is its own sentinel: the last entry links back to it.
    waker_with_hook* sentinel_() noexcept { return reinterpret_cast<waker_with_hook*>(this); }
    waker_with_hook const* sentinel_() const noexcept {
        return reinterpret_cast<waker_with_hook const*>(this);
    }
    void push_back_(waker_with_hook* entry) noexcept;
    waker_with_hook* pop_front_() noexcept;
    void remove_(waker_with_hook* entry) noexcept;
    void take_all_(wait_queue& from) noexcept;

    waker_with_hook* m_first;
    waker_with_hook* m_last;
};

} // namespace quill::fibers

#endif
