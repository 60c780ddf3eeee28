// The synchronisation patterns of marl's scheduler tests (condition
// variable, event, wait group, ticket queue, resource pool, a thread that
// ends with fibers pending) on a pool of threads. The pool is given on the
// command line, after "--": an algorithm (round_robin, shared_work,
// work_stealing) and a thread count; CTest runs the module once per pool,
// from one thread to 64 (a work_stealing pool is one per process).
//
// The fibers wait untimed, so a lost wake-up shows as a stall: every test
// body runs under a deadline, and a pool that misses it cannot be taken down
// (its fibers wait for good), so the module then ends at once with a
// message naming the test.
#define QUILL_TEST_MODULE fiber_pool
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

using namespace std::chrono_literals;

// The longest a test body may take; the slowest (the ticket queue at 64
// threads under ThreadSanitizer) takes a few seconds.
constexpr auto deadline = 120s;

// Threads that run fibers with one algorithm. Jobs are launched as fibers on
// the first thread, and spread from there as the algorithm moves them.
class pool {
public:
    pool(std::string algorithm, unsigned threads)
        : m_algorithm(std::move(algorithm)), m_size(threads) {
        for (unsigned t = 0; t < threads; ++t)
            m_threads.emplace_back([this, t, threads] {
                install_(threads);
                ++m_installed;
                while (m_installed.load() < threads)
                    std::this_thread::yield();
                serve_(t == 0);
            });
    }
    pool(pool const&) = delete;
    pool& operator=(pool const&) = delete;
    ~pool() { stop(); }

    unsigned size() const noexcept { return m_size; }

    // Runs `body` as a fiber of the pool and waits for it to return.
    void run(char const* what, std::function<void()> body) {
        std::mutex done_mtx;
        std::condition_variable done_cv;
        bool done = false;
        {
            std::lock_guard<qf::mutex> lk(m_mtx);
            m_jobs.push_back([&] {
                body();
                std::lock_guard<std::mutex> g(done_mtx);
                done = true;
                done_cv.notify_all();
            });
        }
        m_cv.notify_all();
        std::unique_lock<std::mutex> lk(done_mtx);
        if (!done_cv.wait_for(lk, deadline, [&] { return done; })) {
            std::fprintf(stderr, "%s: stalled on %s with %u threads\n", what, m_algorithm.c_str(),
                         size());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }

    // Lets every thread end: each first runs the fibers it still has.
    void stop() {
        if (m_threads.empty())
            return;
        {
            std::lock_guard<qf::mutex> lk(m_mtx);
            m_stopping = true;
        }
        m_cv.notify_all();
        for (auto& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    void install_(unsigned threads) {
        if (m_algorithm == "shared_work")
            qf::use_scheduling_algorithm<qf::algo::shared_work>();
        else if (m_algorithm == "work_stealing")
            qf::use_scheduling_algorithm<qf::algo::work_stealing>(threads);
        // round_robin is every thread's default.
    }

    // The thread's own context waits (a fiber wait: the thread keeps running
    // fibers meanwhile) for jobs to launch, or for the end.
    void serve_(bool launches) {
        std::unique_lock<qf::mutex> lk(m_mtx);
        for (;;) {
            m_cv.wait(lk, [&] { return m_stopping || (launches && !m_jobs.empty()); });
            if (launches) {
                for (auto& job : m_jobs)
                    qf::fiber(std::move(job)).detach();
                m_jobs.clear();
            }
            if (m_stopping)
                return;
        }
    }

    std::string m_algorithm;
    unsigned m_size;
    std::vector<std::thread> m_threads;
    std::atomic<unsigned> m_installed{0};
    qf::mutex m_mtx;
    qf::condition_variable m_cv;
    std::vector<std::function<void()>> m_jobs;
    bool m_stopping = false;
};

// The pool named on the command line (round_robin on one thread when none
// is), for the whole run: it ends with the run, while the fiber library
// still serves the module's main thread (not at static destruction).
pool* current_pool = nullptr;

struct pool_fixture {
    pool_fixture() {
        auto const& master = quill::unit_test::framework::master_test_suite();
        std::string algorithm = master.arg_count > 1 ? master.arg_values[1] : "round_robin";
        int const threads = master.arg_count > 2 ? std::atoi(master.arg_values[2]) : 1;
        current_pool = new pool(algorithm, threads < 1 ? 1u : static_cast<unsigned>(threads));
    }
    ~pool_fixture() {
        delete current_pool;
        current_pool = nullptr;
    }
};
QUILL_GLOBAL_FIXTURE(pool_fixture);

pool& the_pool() {
    return *current_pool;
}

// Counts down to zero; wait() returns once it is there (marl's WaitGroup).
class wait_group {
public:
    explicit wait_group(int count = 0) : m_count(count) {}
    void add(int n) {
        std::lock_guard<qf::mutex> lk(m_mtx);
        m_count += n;
    }
    void done() {
        std::lock_guard<qf::mutex> lk(m_mtx);
        if (--m_count == 0)
            m_cv.notify_all();
    }
    void wait() {
        std::unique_lock<qf::mutex> lk(m_mtx);
        m_cv.wait(lk, [this] { return m_count == 0; });
    }

private:
    qf::mutex m_mtx;
    qf::condition_variable m_cv;
    int m_count;
};

// marl's Event: a manual-reset event stays signalled and releases every
// waiter; an auto-reset one releases one waiter per signal.
class event {
public:
    enum class mode { manual, automatic };
    explicit event(mode m) : m_mode(m) {}
    void signal() {
        std::lock_guard<qf::mutex> lk(m_mtx);
        m_signalled = true;
        if (m_mode == mode::manual)
            m_cv.notify_all();
        else
            m_cv.notify_one();
    }
    void wait() {
        std::unique_lock<qf::mutex> lk(m_mtx);
        m_cv.wait(lk, [this] { return m_signalled; });
        if (m_mode == mode::automatic)
            m_signalled = false;
    }

private:
    qf::mutex m_mtx;
    qf::condition_variable m_cv;
    mode m_mode;
    bool m_signalled = false;
};

constexpr int fiber_count = 1000;
// Each turn of the ticket queue wakes every waiter: its cost grows with the
// square of the count, and ThreadSanitizer's with the number of fibers it
// tracks on top, so its build serves a quarter of them.
#if defined(__SANITIZE_THREAD__)
constexpr int ticket_count = fiber_count / 4;
#else
constexpr int ticket_count = fiber_count;
#endif

} // namespace

QUILL_AUTO_TEST_CASE(condition_variable_hands_over_between_two_fibers) {
    // marl's ConditionVariable: each side waits for the other's flag.
    the_pool().run("condition_variable", [] {
        bool trigger[3] = {false, false, false};
        bool signal[3] = {false, false, false};
        qf::mutex m;
        qf::condition_variable cv;
        qf::fiber other([&] {
            for (int i = 0; i < 3; ++i) {
                std::unique_lock<qf::mutex> lk(m);
                cv.wait(lk, [&] { return trigger[i]; });
                signal[i] = true;
                cv.notify_one();
            }
        });
        for (int i = 0; i < 3; ++i) {
            std::unique_lock<qf::mutex> lk(m);
            trigger[i] = true;
            cv.notify_one();
            cv.wait(lk, [&] { return signal[i]; });
        }
        other.join();
        QUILL_CHECK(signal[0] && signal[1] && signal[2]);
    });
}

QUILL_AUTO_TEST_CASE(notify_all_and_notify_one_wake_every_waiter) {
    // One notify_all for a thousand waiters, then a notify_one per waiter.
    the_pool().run("notify", [] {
        qf::mutex m;
        qf::condition_variable cv;
        int phase = 0;
        std::atomic<int> passed{0};
        wait_group waiting(fiber_count);
        wait_group finished(fiber_count);
        for (int i = 0; i < fiber_count; ++i)
            qf::fiber([&] {
                std::unique_lock<qf::mutex> lk(m);
                waiting.done();
                cv.wait(lk, [&] { return phase == 1; });
                ++passed;
                cv.wait(lk, [&] { return phase == 2; });
                lk.unlock();
                finished.done();
            }).detach();
        waiting.wait();
        {
            std::lock_guard<qf::mutex> lk(m);
            phase = 1;
        }
        cv.notify_all();
        while (passed.load() != fiber_count)
            qf::this_fiber::yield();
        {
            std::lock_guard<qf::mutex> lk(m);
            phase = 2;
        }
        // Every fiber that passed the first phase went back to waiting without
        // letting go of the mutex: one notify_one for each wakes them all.
        for (int i = 0; i < fiber_count; ++i)
            cv.notify_one();
        finished.wait();
        QUILL_CHECK_EQUAL(passed.load(), fiber_count);
    });
}

QUILL_AUTO_TEST_CASE(events_release_their_waiters) {
    the_pool().run("event", [] {
        // Manual reset: one signal releases everyone, before or after they wait.
        event manual(event::mode::manual);
        wait_group released(fiber_count);
        for (int i = 0; i < fiber_count; ++i) {
            if (i == fiber_count / 2)
                manual.signal();
            qf::fiber([&] {
                manual.wait();
                released.done();
            }).detach();
        }
        released.wait();

        // Automatic reset: each signal lets exactly one waiter through; the
        // waiter that passes signals the next.
        event automatic(event::mode::automatic);
        std::atomic<int> inside{0};
        std::atomic<int> most_inside{0};
        std::atomic<int> passed{0};
        wait_group chain(fiber_count);
        for (int i = 0; i < fiber_count; ++i)
            qf::fiber([&] {
                automatic.wait();
                int const now = ++inside;
                int seen = most_inside.load();
                while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
                }
                qf::this_fiber::yield();
                --inside;
                ++passed;
                automatic.signal();
                chain.done();
            }).detach();
        automatic.signal();
        chain.wait();
        QUILL_CHECK_EQUAL(passed.load(), fiber_count);
        QUILL_CHECK_EQUAL(most_inside.load(), 1);
    });
}

QUILL_AUTO_TEST_CASE(wait_group_counts_fibers_done_on_every_thread) {
    the_pool().run("wait_group", [] {
        wait_group wg;
        std::atomic<int> done{0};
        for (int round = 0; round < 4; ++round) {
            wg.add(fiber_count / 4);
            for (int i = 0; i < fiber_count / 4; ++i)
                qf::fiber([&] {
                    qf::this_fiber::yield();
                    ++done;
                    wg.done();
                }).detach();
            wg.wait();
            QUILL_CHECK_EQUAL(done.load(), (round + 1) * (fiber_count / 4));
        }
    });
}

QUILL_AUTO_TEST_CASE(ticket_queue_serves_every_fiber_in_turn) {
    // marl's Ticket pattern as the fibers' own code would write it: a
    // thousand fibers wait untimed on one condition variable for their turn,
    // each turn ends with notify_all. Every turn hands the mutex through
    // hundreds of woken fibers, across threads.
    the_pool().run("ticket", [] {
        qf::mutex m;
        qf::condition_variable cv;
        int turn = 0;
        std::vector<int> order;
        wait_group served(ticket_count);
        for (int i = 0; i < ticket_count; ++i)
            qf::fiber([&, i] {
                std::unique_lock<qf::mutex> lk(m);
                cv.wait(lk, [&] { return turn == i; });
                order.push_back(i);
                ++turn;
                cv.notify_all();
                lk.unlock();
                served.done();
            }).detach();
        served.wait();
        int out_of_turn = 0;
        for (int i = 0; i < ticket_count; ++i)
            out_of_turn += order[static_cast<std::size_t>(i)] != i;
        QUILL_CHECK_EQUAL(order.size(), std::size_t{ticket_count});
        QUILL_CHECK_EQUAL(out_of_turn, 0);
    });
}

QUILL_AUTO_TEST_CASE(bounded_pool_lends_no_more_than_it_has) {
    // marl's BoundedPool: fibers borrow one of a few items, blocking while
    // none is free, and give it back.
    the_pool().run("pool", [] {
        constexpr int items = 10;
        qf::mutex m;
        qf::condition_variable returned;
        int free_items = items;
        int lent_most = 0;
        std::atomic<int> uses{0};
        wait_group finished(fiber_count);
        for (int i = 0; i < fiber_count; ++i)
            qf::fiber([&, i] {
                {
                    std::unique_lock<qf::mutex> lk(m);
                    returned.wait(lk, [&] { return free_items > 0; });
                    --free_items;
                    if (items - free_items > lent_most)
                        lent_most = items - free_items;
                }
                ++uses;
                if (i % 100 == 0)
                    qf::this_fiber::sleep_for(1ms);
                else
                    qf::this_fiber::yield();
                {
                    std::lock_guard<qf::mutex> lk(m);
                    ++free_items;
                }
                returned.notify_one();
                finished.done();
            }).detach();
        finished.wait();
        QUILL_CHECK_EQUAL(uses.load(), fiber_count);
        QUILL_CHECK_EQUAL(free_items, items);
        QUILL_CHECK_LE(lent_most, items);
    });
}

// Last: it ends the pool's threads.
QUILL_AUTO_TEST_CASE(threads_end_after_the_fibers_they_have_pending) {
    // A thousand fibers are still queued or running (each yields and sleeps)
    // when the threads are told to end; every one of them finishes first,
    // also those the algorithm keeps in a queue shared between the threads.
    std::atomic<int> finished{0};
    the_pool().run("pending", [&] {
        for (int i = 0; i < fiber_count; ++i)
            qf::fiber([&] {
                qf::this_fiber::yield();
                qf::this_fiber::sleep_for(1ms);
                ++finished;
            }).detach();
    });
    the_pool().stop();
    QUILL_CHECK_EQUAL(finished.load(), fiber_count);
}
