#include "fiber/detail/idle_wait.hpp"
#include "fiber/detail/prefetch.hpp"
#include "fiber/detail/thread_random.hpp"

#include <quill/fiber/algo/work_stealing.hpp>
#include <quill/fiber/exceptions.hpp>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <random>

namespace quill::fibers::algo {

namespace {

// Holds every participating thread until all of them have their instance.
class thread_barrier {
public:
    explicit thread_barrier(std::size_t count) : m_current(count), m_initial(count) {}

    void wait() {
        std::unique_lock<std::mutex> lk(m_mtx);
        bool const generation = m_generation;
        if (--m_current == 0) {
            m_generation = !m_generation;
            m_current = m_initial;
            lk.unlock();
            m_cnd.notify_all();
            return;
        }
        // Waits for the generation to flip, not for a count of zero: the last thread has already
        // reset the count when the others wake, and a spurious wakeup finds the generation
        // unchanged.
        m_cnd.wait(lk, [&] { return generation != m_generation; });
    }

private:
    std::size_t m_current;
    std::size_t const m_initial;
    bool m_generation = false;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
};

std::once_flag init_flag;
std::once_flag barrier_flag;
std::unique_ptr<thread_barrier> barrier;

} // namespace

std::atomic<std::uint32_t> work_stealing::counter_{0};
std::vector<detail::intrusive_ptr<work_stealing>> work_stealing::schedulers_;

work_stealing::ready_ring::ready_ring() : m_slots(new context*[4096]) {}

work_stealing::ready_ring::~ready_ring() {
    delete[] m_slots;
}

// Doubles the ring and straightens it, oldest entry first: with capacity 4, m_cidx 3 and m_pidx 2,
// slots 3, 0 and 1 move to 0, 1 and 2, and m_pidx becomes 3. Equal indices would copy nothing, so
// growth has to happen while a slot is still free. The allocation comes first, so a throw leaves
// the ring as it was.
void work_stealing::ready_ring::grow_() {
    std::size_t const capacity = m_capacity * 2;
    auto* slots = new context*[capacity];
    std::size_t n = 0;
    for (std::size_t i = m_cidx; i != m_pidx; i = (i + 1) % m_capacity)
        slots[n++] = m_slots[i];
    delete[] m_slots;
    m_slots = slots;
    m_cidx = 0;
    m_pidx = n;
    m_capacity = capacity;
}

void work_stealing::ready_ring::push(context* ctx) {
    std::lock_guard<detail::spinlock_ttas> lk(m_lock);
    if (full_())
        grow_();
    m_slots[m_pidx] = ctx;
    m_pidx = (m_pidx + 1) % m_capacity;
    m_size.store(m_size.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (!ctx->is_context(context::thread_bound))
        m_stealable.store(m_stealable.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
}

context* work_stealing::ready_ring::pop() noexcept {
    // Only this ring's thread adds entries: an empty count is no race.
    if (m_size.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<detail::spinlock_ttas> lk(m_lock);
    if (empty_())
        return nullptr;
    return take_front_();
}

context* work_stealing::ready_ring::steal() noexcept {
    if (m_stealable.load(std::memory_order_relaxed) == 0)
        return nullptr;
    // A ring that is locked is being used by its owner or robbed by another
    // thief: the thief tries the next victim instead of queueing for the
    // lock. Waiting there (and backing off after each lost race) is what made
    // every idle thread of a large pool pile up on the one busy ring, and the
    // owner behind them.
    std::unique_lock<detail::spinlock_ttas> lk(m_lock, std::try_to_lock);
    if (!lk.owns_lock() || empty_() || m_slots[m_cidx]->is_context(context::thread_bound))
        return nullptr;
    return take_front_();
}

context* work_stealing::ready_ring::take_front_() noexcept {
    context* ctx = m_slots[m_cidx];
    m_cidx = (m_cidx + 1) % m_capacity;
    m_size.store(m_size.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (!ctx->is_context(context::thread_bound))
        m_stealable.store(m_stealable.load(std::memory_order_relaxed) - 1,
                          std::memory_order_relaxed);
    return ctx;
}

bool work_stealing::ready_ring::empty() const noexcept {
    std::lock_guard<detail::spinlock_ttas> lk(m_lock);
    return empty_();
}

void work_stealing::init_(std::uint32_t thread_count,
                          std::vector<detail::intrusive_ptr<work_stealing>>& schedulers) {
    std::vector<detail::intrusive_ptr<work_stealing>>(thread_count).swap(schedulers);
}

work_stealing::work_stealing(std::uint32_t thread_count, bool suspend)
    : m_id(0), m_thread_count(thread_count), m_suspend(suspend) {
    if (thread_count == 0)
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: zero work_stealing thread count");
    m_id = counter_.fetch_add(1);
    std::call_once(barrier_flag,
                   [thread_count] { barrier = std::make_unique<thread_barrier>(thread_count); });
    std::call_once(init_flag, [thread_count] { init_(thread_count, schedulers_); });
    // Slots are given out once; an instance beyond them has no place.
    if (m_id >= schedulers_.size())
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: more work_stealing instances than threads");
    // Has to precede the barrier, because pick_next dereferences whichever slot it draws without
    // testing it for null.
    schedulers_[m_id] = this;
    barrier->wait();
}

work_stealing::~work_stealing() = default;

void work_stealing::awakened(context* ctx) noexcept {
    // Detach before the push: once the fiber is in the ring, another thread may steal it and
    // attach it to its own context. Bound fibers are never stolen and stay attached.
    if (!ctx->is_context(context::thread_bound))
        ctx->detach();
    try {
        m_rqueue.push(ctx);
    } catch (std::bad_alloc const&) {
        // Out of memory for a larger ring: the fiber cannot be made ready.
        std::terminate();
    }
}

context* work_stealing::pick_next() noexcept {
    context* ctx = m_rqueue.pop();
    if (ctx) {
        m_idle_passes = 0;
        detail::prefetch_context(ctx);
        if (!ctx->is_context(context::thread_bound))
            context::active()->attach(ctx);
        return ctx;
    }
    // With one thread there is no one to steal from.
    if (m_thread_count < 2 || schedulers_.size() < 2)
        return nullptr;
    std::size_t const n = schedulers_.size();
    // An instance built with a larger count than the first draws only among
    // the slots that exist.
    std::uint32_t const victims =
        std::min<std::uint32_t>(m_thread_count, static_cast<std::uint32_t>(n));
    std::uniform_int_distribution<std::uint32_t> pick(0, victims - 1);
    std::size_t attempts = 0;
    do {
        std::uint32_t victim = 0;
        do {
            victim = pick(detail::thread_random_engine());
            ++attempts;
        } while (victim == m_id);
        ctx = schedulers_[victim]->steal();
    } while (!ctx && attempts < n);
    if (ctx) {
        m_idle_passes = 0;
        detail::prefetch_context(ctx);
        context::active()->attach(ctx);
    }
    return ctx;
}

bool work_stealing::has_ready_fibers() const noexcept {
    return !m_rqueue.empty();
}

void work_stealing::suspend_until(time_point const& deadline) {
    if (m_suspend)
        detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
    else
        detail::idle_poll(m_idle_passes);
}

void work_stealing::notify() {
    if (m_suspend)
        detail::idle_notify(m_mtx, m_cnd, m_flag);
}

context* work_stealing::steal() noexcept {
    return m_rqueue.steal();
}

} // namespace quill::fibers::algo
