#include "detail/idle_wait.hpp"
#include "detail/prefetch.hpp"
#include "detail/thread_random.hpp"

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
    explicit thread_barrier(std::size_t count) : current_(count), initial_(count) {}

    void wait() {
        std::unique_lock<std::mutex> lk(mtx_);
        bool const generation = generation_;
        if (--current_ == 0) {
            generation_ = !generation_;
            current_ = initial_;
            lk.unlock();
            cnd_.notify_all();
            return;
        }
        cnd_.wait(lk, [&] { return generation != generation_; });
    }

private:
    std::size_t current_;
    std::size_t const initial_;
    bool generation_ = false;
    std::mutex mtx_;
    std::condition_variable cnd_;
};

std::once_flag init_flag;
std::once_flag barrier_flag;
std::unique_ptr<thread_barrier> barrier;

} // namespace

std::atomic<std::uint32_t> work_stealing::counter_{0};
std::vector<detail::intrusive_ptr<work_stealing>> work_stealing::schedulers_;

work_stealing::ready_ring::ready_ring() : slots_(new context*[4096]) {}

work_stealing::ready_ring::~ready_ring() {
    delete[] slots_;
}

void work_stealing::ready_ring::grow_() {
    std::size_t const capacity = capacity_ * 2;
    auto* slots = new context*[capacity];
    std::size_t n = 0;
    for (std::size_t i = cidx_; i != pidx_; i = (i + 1) % capacity_)
        slots[n++] = slots_[i];
    delete[] slots_;
    slots_ = slots;
    cidx_ = 0;
    pidx_ = n;
    capacity_ = capacity;
}

void work_stealing::ready_ring::push(context* ctx) {
    std::lock_guard<detail::spinlock_ttas> lk(lock_);
    if (full_())
        grow_();
    slots_[pidx_] = ctx;
    pidx_ = (pidx_ + 1) % capacity_;
}

context* work_stealing::ready_ring::pop() noexcept {
    std::lock_guard<detail::spinlock_ttas> lk(lock_);
    if (empty_())
        return nullptr;
    context* ctx = slots_[cidx_];
    cidx_ = (cidx_ + 1) % capacity_;
    return ctx;
}

context* work_stealing::ready_ring::steal() noexcept {
    std::lock_guard<detail::spinlock_ttas> lk(lock_);
    if (empty_() || slots_[cidx_]->is_context(context::thread_bound))
        return nullptr;
    context* ctx = slots_[cidx_];
    cidx_ = (cidx_ + 1) % capacity_;
    return ctx;
}

bool work_stealing::ready_ring::empty() const noexcept {
    std::lock_guard<detail::spinlock_ttas> lk(lock_);
    return empty_();
}

void work_stealing::init_(std::uint32_t thread_count,
                          std::vector<detail::intrusive_ptr<work_stealing>>& schedulers) {
    std::vector<detail::intrusive_ptr<work_stealing>>(thread_count).swap(schedulers);
}

work_stealing::work_stealing(std::uint32_t thread_count, bool suspend)
    : id_(0), thread_count_(thread_count), suspend_(suspend) {
    if (thread_count == 0)
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: zero work_stealing thread count");
    id_ = counter_.fetch_add(1);
    std::call_once(barrier_flag,
                   [thread_count] { barrier = std::make_unique<thread_barrier>(thread_count); });
    std::call_once(init_flag, [thread_count] { init_(thread_count, schedulers_); });
    // Slots are given out once; an instance beyond them has no place.
    if (id_ >= schedulers_.size())
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: more work_stealing instances than threads");
    schedulers_[id_] = this;
    barrier->wait();
}

work_stealing::~work_stealing() = default;

void work_stealing::awakened(context* ctx) noexcept {
    if (!ctx->is_context(context::thread_bound))
        ctx->detach();
    try {
        rqueue_.push(ctx);
    } catch (std::bad_alloc const&) {
        // Out of memory for a larger ring: the fiber cannot be made ready.
        std::terminate();
    }
}

context* work_stealing::pick_next() noexcept {
    context* ctx = rqueue_.pop();
    if (ctx) {
        detail::prefetch_context(ctx);
        if (!ctx->is_context(context::thread_bound))
            context::active()->attach(ctx);
        return ctx;
    }
    // With one thread there is no one to steal from.
    if (thread_count_ < 2 || schedulers_.size() < 2)
        return nullptr;
    std::size_t const n = schedulers_.size();
    // An instance built with a larger count than the first draws only among
    // the slots that exist.
    std::uint32_t const victims =
        std::min<std::uint32_t>(thread_count_, static_cast<std::uint32_t>(n));
    std::uniform_int_distribution<std::uint32_t> pick(0, victims - 1);
    std::size_t attempts = 0;
    do {
        std::uint32_t victim = 0;
        do {
            victim = pick(detail::thread_random_engine());
            ++attempts;
        } while (victim == id_);
        ctx = schedulers_[victim]->steal();
    } while (!ctx && attempts < n);
    if (ctx) {
        detail::prefetch_context(ctx);
        context::active()->attach(ctx);
    }
    return ctx;
}

bool work_stealing::has_ready_fibers() const noexcept {
    return !rqueue_.empty();
}

void work_stealing::suspend_until(time_point const& deadline) {
    if (suspend_)
        detail::idle_wait_until(mtx_, cnd_, flag_, deadline);
}

void work_stealing::notify() {
    if (suspend_)
        detail::idle_notify(mtx_, cnd_, flag_);
}

context* work_stealing::steal() noexcept {
    return rqueue_.steal();
}

} // namespace quill::fibers::algo
