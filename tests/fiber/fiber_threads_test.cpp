// Fibers across threads: wake-ups from other threads, and the algorithms
// that move fibers between threads, each with four threads running a
// workload whose every item must run exactly once (run_next_stealing also
// a tree of fibers that join their children).
#define QUILL_TEST_MODULE fiber_threads
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

constexpr int thread_count = 4;

// The compiler may take the thread's identity as constant within a function
// and reuse it across a switch that moved the fiber; asking out of line,
// opaque to optimisation, sees the move.
[[gnu::noipa]] std::thread::id current_thread() {
    return std::this_thread::get_id();
}
constexpr int item_count = 2000;

struct workload {
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(item_count);
    std::atomic<long long> sum{0};
    int done = 0;
    qf::mutex m;
    qf::condition_variable cv;
    std::mutex seen_mtx;
    std::set<std::thread::id> seen;

    std::size_t threads_seen(bool record) {
        std::lock_guard<std::mutex> lk(seen_mtx);
        if (record)
            seen.insert(current_thread());
        return seen.size();
    }

    void item(int i) {
        // Yields and short sleeps: each time the fiber is made ready again,
        // another thread may take it. Items keep at it until some have run
        // elsewhere (or ten seconds have passed), so a slow start of the other
        // threads does not let the first one do all the work.
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int step = 0;
             step < 5 || (threads_seen(false) < 2 && std::chrono::steady_clock::now() < give_up);
             ++step) {
            threads_seen(true);
            qf::this_fiber::yield();
            qf::this_fiber::sleep_for(std::chrono::milliseconds(1));
        }
        threads_seen(true);
        ++runs[i];
        sum += i;
        std::lock_guard<qf::mutex> lk(m);
        if (++done == item_count)
            cv.notify_all();
    }

    void wait_all() {
        std::unique_lock<qf::mutex> lk(m);
        cv.wait(lk, [this] { return done == item_count; });
    }

    void check() {
        int wrong = 0;
        for (auto const& r : runs)
            wrong += r.load() != 1;
        QUILL_CHECK_EQUAL(wrong, 0);
        QUILL_CHECK_EQUAL(sum.load(), (long long)item_count * (item_count - 1) / 2);
        // Every item was made on thread 0: running elsewhere is migrating.
        QUILL_CHECK(seen.size() > 1);
    }
};

// Every thread installs the algorithm; thread 0 spawns the items; all wait
// for the last one to finish.
void run_on_threads(std::function<void()> const& install, workload& w) {
    std::vector<std::thread> threads;
    std::atomic<int> installed{0};
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            install();
            ++installed;
            // The work starts once every thread can take some.
            while (installed < thread_count)
                std::this_thread::yield();
            if (t == 0)
                for (int i = 0; i < item_count; ++i)
                    qf::fiber([&w, i] { w.item(i); }).detach();
            w.wait_all();
        });
    for (auto& t : threads)
        t.join();
    w.check();
}

} // namespace

QUILL_AUTO_TEST_SUITE(migration)

QUILL_AUTO_TEST_CASE(shared_work_spreads_fibers_over_threads) {
    workload w;
    run_on_threads([] { qf::use_scheduling_algorithm<qf::algo::shared_work>(); }, w);
}

QUILL_AUTO_TEST_CASE(work_stealing_spreads_fibers_over_threads) {
    workload w;
    run_on_threads(
        [] { qf::use_scheduling_algorithm<qf::algo::work_stealing>(thread_count, false); }, w);
}

// The case before took every place the algorithm has in this process.
QUILL_AUTO_TEST_CASE(
    work_stealing_refuses_instances_beyond_its_threads,
    *quill::unit_test::depends_on("migration/work_stealing_spreads_fibers_over_threads")) {
    QUILL_CHECK_EXCEPTION(qf::algo::work_stealing(thread_count, false), qf::fiber_error,
                          [](qf::fiber_error const& e) {
                              return e.code() == std::make_error_code(std::errc::invalid_argument);
                          });
}

QUILL_AUTO_TEST_CASE(run_next_stealing_spreads_fibers_over_threads) {
    workload w;
    run_on_threads([] { qf::use_scheduling_algorithm<qf::algo::run_next_stealing>(); }, w);
}

// A tree of fibers that join their children, ten per node down to 10,000
// leaves, on four threads: every leaf counted once, and threads other than
// the root's ran some (a parent is woken by a child that ended elsewhere).
QUILL_AUTO_TEST_CASE(run_next_stealing_walks_a_tree_on_all_threads) {
    std::mutex seen_mtx;
    std::set<std::thread::id> seen;
    std::function<long long(long long, long long)> node = [&](long long num, long long size) {
        if (size == 1) {
            // Yielded fibers go where thieves look first; leaves keep at it
            // until one has run elsewhere (or ten seconds have passed), so a
            // slow start of the other threads does not fail the check.
            auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;) {
                std::unique_lock<std::mutex> lk(seen_mtx);
                seen.insert(current_thread());
                if (seen.size() > 1 || std::chrono::steady_clock::now() > give_up)
                    return num;
                lk.unlock();
                qf::this_fiber::yield();
            }
        }
        long long sums[10] = {};
        qf::fiber children[10];
        for (int i = 0; i < 10; ++i)
            children[i] = qf::fiber([&, i] { sums[i] = node(num + i * (size / 10), size / 10); });
        long long sum = 0;
        for (int i = 0; i < 10; ++i) {
            children[i].join();
            sum += sums[i];
        }
        return sum;
    };
    long long sum = 0;
    std::atomic<int> installed{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            qf::use_scheduling_algorithm<qf::algo::run_next_stealing>();
            ++installed;
            while (installed < thread_count)
                std::this_thread::yield();
            if (t == 0) {
                qf::fiber([&] { sum = node(0, 10000); }).join();
                done = true;
            }
            while (!done)
                qf::this_fiber::yield(); // the dispatcher steals meanwhile
        });
    for (auto& t : threads)
        t.join();
    QUILL_CHECK_EQUAL(sum, 10000LL * 9999 / 2);
    QUILL_CHECK(seen.size() > 1);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(cross_thread)

QUILL_AUTO_TEST_CASE(fibers_ping_pong_between_threads) {
    qf::mutex m;
    qf::condition_variable cv;
    int turn = 0;
    int const rounds = 200;
    auto player = [&](int me) {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock<qf::mutex> lk(m);
            cv.wait(lk, [&] { return turn % 2 == me; });
            ++turn;
            cv.notify_all();
        }
    };
    std::thread a([&] { qf::fiber(player, 0).join(); });
    std::thread b([&] { qf::fiber(player, 1).join(); });
    a.join();
    b.join();
    QUILL_CHECK_EQUAL(turn, 2 * rounds);
}

QUILL_AUTO_TEST_CASE(timed_wait_is_ended_early_from_another_thread) {
    qf::mutex m;
    qf::condition_variable cv;
    bool flag = false;
    std::atomic<bool> waiting{false};
    std::thread notifier([&] {
        while (!waiting)
            std::this_thread::yield();
        std::lock_guard<qf::mutex> lk(m);
        flag = true;
        cv.notify_one();
    });
    auto const start = std::chrono::steady_clock::now();
    {
        std::unique_lock<qf::mutex> lk(m);
        waiting = true;
        // Woken remotely while also in the sleep queue: it leaves both.
        QUILL_CHECK(cv.wait_for(lk, std::chrono::seconds(30), [&] { return flag; }));
    }
    notifier.join();
    QUILL_CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
    // The dropped deadline fires nothing later: sleeping past it is plain.
    qf::this_fiber::sleep_for(std::chrono::milliseconds(1));
}

QUILL_AUTO_TEST_CASE(joining_a_fiber_of_another_thread) {
    qf::fiber f;
    std::atomic<bool> made{false};
    int result = 0;
    std::thread owner([&] {
        f = qf::fiber([&result] {
            qf::this_fiber::sleep_for(std::chrono::milliseconds(10));
            result = 42;
        });
        made = true;
        // The thread's exit waits for its fiber.
    });
    while (!made)
        std::this_thread::yield();
    f.join();
    owner.join();
    QUILL_CHECK_EQUAL(result, 42);
}

QUILL_AUTO_TEST_SUITE_END()
