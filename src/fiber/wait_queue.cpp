/*
 * Keeps waiting fibers in a singly linked first-in, first-out list whose entries live on the
 * waiters' own stacks. A waiter links its entry while holding the caller's spinlock and then
 * suspends; a notifier unlinks entries from the front and wakes them. The last entry points to the
 * sentinel, so a null m_next is left to mark an entry that is in no queue. A waiter that times out
 * or is unwound relies on this to learn whether its entry must still be removed.
 */
#include <quill/fiber/context.hpp>
#include <quill/fiber/waker.hpp>

#include <system_error>

namespace quill::fibers {

bool waker::wake() const noexcept {
    return m_ctx->wake(m_epoch);
}

wait_queue::wait_queue(wait_queue&& other) noexcept : wait_queue() {
    take_all_(other);
}

wait_queue& wait_queue::operator=(wait_queue&& other) noexcept {
    // Swaps the two queues: the old waiters end up in other instead of being dropped when mine is
    // destroyed.
    if (this != &other) {
        wait_queue mine(std::move(*this));
        take_all_(other);
        other.take_all_(mine);
    }
    return *this;
}

wait_queue::~wait_queue() {
    while (pop_front_()) {
    }
    m_first = nullptr;
}

bool wait_queue::empty() const noexcept {
    return m_first == nullptr || m_first == sentinel_();
}

void wait_queue::push_back_(waker_with_hook* entry) noexcept {
    entry->m_next = sentinel_();
    if (empty())
        m_first = entry;
    else
        m_last->m_next = entry;
    m_last = entry;
}

waker_with_hook* wait_queue::pop_front_() noexcept {
    if (empty())
        return nullptr;
    waker_with_hook* entry = m_first;
    m_first = entry->m_next;
    if (m_first == sentinel_())
        m_last = sentinel_();
    entry->m_next = nullptr;
    return entry;
}

void wait_queue::remove_(waker_with_hook* entry) noexcept {
    waker_with_hook* prev = nullptr;
    // With A, B, C queued, removing C leaves prev at B, which becomes m_last; removing a sole
    // entry puts both ends at the sentinel.
    for (waker_with_hook* e = m_first; e != sentinel_(); prev = e, e = e->m_next) {
        if (e != entry)
            continue;
        if (prev)
            prev->m_next = e->m_next;
        else
            m_first = e->m_next;
        if (m_last == e)
            m_last = prev ? prev : sentinel_();
        e->m_next = nullptr;
        return;
    }
}

void wait_queue::take_all_(wait_queue& from) noexcept {
    if (from.empty())
        return;
    m_first = from.m_first;
    m_last = from.m_last;
    m_last->m_next = sentinel_();
    from.m_first = from.m_last = from.sentinel_();
}

void wait_queue::suspend_and_wait(std::unique_lock<detail::spinlock_ttas>& lk, context* active) {
    waker_with_hook entry(active->create_waker());
    push_back_(&entry);
    try {
        active->suspend(lk);
    } catch (...) {
        // The fiber's stack is unwound while it waits (the process ends, or
        // its context goes): the entry on that stack leaves the queue first.
        lk.lock();
        if (entry.is_linked())
            remove_(&entry);
        lk.unlock();
        throw;
    }
}

bool wait_queue::suspend_and_wait_until(std::unique_lock<detail::spinlock_ttas>& lk,
                                        context* active, time_point const& deadline) {
    waker_with_hook entry(active->create_waker());
    push_back_(&entry);
    if (active->wait_until(deadline, lk, waker(entry)))
        return true;
    // The links may only be read under the lock, since a notifier could be changing them.
    lk.lock();
    if (entry.is_linked()) {
        remove_(&entry);
    } else {
        // A notifier took the entry, but the deadline has passed by the time
        // this fiber runs: pass the notification on rather than lose it.
        notify_one();
    }
    lk.unlock();
    return false;
}

void wait_queue::notify_one() noexcept {
    // Unlinking comes before wake(), because a woken fiber may return and take its entry with it.
    // An entry whose wake() returns false is dropped and the next one tried.
    while (waker_with_hook* entry = pop_front_())
        if (entry->wake())
            return;
}

void wait_queue::notify_all() noexcept {
    while (waker_with_hook* entry = pop_front_())
        entry->wake();
}

} // namespace quill::fibers
