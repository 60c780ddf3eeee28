#include "fiber/detail/idle_wait.hpp"
#include "fiber/detail/prefetch.hpp"
#include "fiber/detail/thread_random.hpp"

#include <quill/fiber/algo/run_next_stealing.hpp>
#include <quill/fiber/exceptions.hpp>
#include <quill/fiber/scheduler.hpp>

#include <atomic>
#include <random>
#include <system_error>

namespace quill::fibers::algo {

namespace {

// Every instance the process has made, so that thieves can find them. Each
// slot holds a reference: an instance outlives its thread (a thief may be
// looking at it) and goes at process exit.
class registry {
public:
    static constexpr std::uint32_t capacity = 1024;

    ~registry() {
        for (std::atomic<run_next_stealing*>& slot : m_slots)
            if (run_next_stealing* instance = slot.load(std::memory_order_acquire))
                intrusive_ptr_release(instance);
    }

    std::uint32_t add(run_next_stealing* instance) {
        std::uint32_t const slot = m_claimed.fetch_add(1, std::memory_order_relaxed);
        if (slot >= capacity)
            throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                              "quill fiber: more than 1024 run_next_stealing instances");
        intrusive_ptr_add_ref(instance);
        m_slots[slot].store(instance, std::memory_order_release);
        return slot;
    }
    std::uint32_t size() const noexcept {
        std::uint32_t const claimed = m_claimed.load(std::memory_order_relaxed);
        return claimed < capacity ? claimed : capacity;
    }
    run_next_stealing* at(std::uint32_t slot) const noexcept {
        return m_slots[slot].load(std::memory_order_acquire);
    }

private:
    std::atomic<run_next_stealing*> m_slots[capacity] = {};
    std::atomic<std::uint32_t> m_claimed{0};
};

registry& instances() {
    static registry all;
    return all;
}

} // namespace

run_next_stealing::run_next_stealing(bool suspend) : m_suspend(suspend) {
    m_slot = instances().add(this);
}

run_next_stealing::~run_next_stealing() = default;

void run_next_stealing::awakened(context* ctx) noexcept {
    if (ctx->is_context(context::thread_bound)) {
        m_bound.push_back(ctx);
        return;
    }
    // Put back by a switch (a yield): to the back, where thieves look first.
    bool const to_back = ctx->get_scheduler()->is_requeueing();
    ctx->detach();
    std::lock_guard<detail::spinlock_ttas> lk(m_lock);
    if (to_back)
        m_ready.push_back(ctx);
    else
        m_ready.push_front(ctx);
    m_size.fetch_add(1, std::memory_order_relaxed);
}

context* run_next_stealing::take_(bool from_front) noexcept {
    if (m_size.load(std::memory_order_relaxed) == 0)
        return nullptr; // spares the lock to thieves that find nothing
    std::lock_guard<detail::spinlock_ttas> lk(m_lock);
    context* ctx = from_front ? m_ready.pop_front() : m_ready.pop_back();
    if (ctx)
        m_size.fetch_sub(1, std::memory_order_relaxed);
    return ctx;
}

context* run_next_stealing::steal_() noexcept {
    registry& all = instances();
    std::uint32_t const n = all.size();
    if (n < 2)
        return nullptr;
    // Every other instance once, from a random one on.
    std::uint32_t const start =
        std::uniform_int_distribution<std::uint32_t>(0, n - 1)(detail::thread_random_engine());
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t const slot = (start + i) % n;
        if (slot == m_slot)
            continue;
        run_next_stealing* victim = all.at(slot);
        if (context* ctx = victim ? victim->take_(false) : nullptr)
            return ctx;
    }
    return nullptr;
}

context* run_next_stealing::pick_next() noexcept {
    context* ctx = nullptr;
    // Work of its own, or else another thread's, comes before the thread's
    // main and dispatcher contexts: a main context that only yields while
    // it waits must not keep its thread from stealing.
    if (m_streak < front_streak_limit && ((ctx = take_(true)) || (ctx = steal_()))) {
        ++m_streak;
    } else {
        m_streak = 0;
        ctx = m_bound.pop_front();
        if (!ctx)
            ctx = take_(false);
        if (!ctx)
            ctx = steal_();
    }
    if (ctx) {
        m_idle_passes = 0;
        detail::prefetch_context(ctx);
        if (!ctx->is_context(context::thread_bound))
            context::active()->attach(ctx);
    }
    return ctx;
}

bool run_next_stealing::has_ready_fibers() const noexcept {
    return !m_bound.empty() || m_size.load(std::memory_order_relaxed) != 0;
}

void run_next_stealing::suspend_until(time_point const& deadline) {
    if (m_suspend)
        detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
    else
        detail::idle_poll(m_idle_passes);
}

void run_next_stealing::notify() {
    if (m_suspend)
        detail::idle_notify(m_mtx, m_cnd, m_flag);
}

} // namespace quill::fibers::algo
