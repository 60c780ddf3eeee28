// A timed waiter that is notified but then finds its deadline passed must not
// take the wake-up with it. Thread A holds a timed mutex (or is about to
// signal a condition variable); on thread B an impatient fiber waits for
// 50-250 us and a patient one waits for good; A lets go after 0-300 us. Every
// round the patient fiber must get through. Thousands of rounds per
// primitive, bounded in time; built for ThreadSanitizer too.
#define QUILL_TEST_MODULE fiber_timed_wakeup
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace qf = quill::fibers;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

constexpr int rounds = 4000;
constexpr auto time_budget = 4s; // per primitive, for slow builds
constexpr auto stuck_after = 2s; // a patient fiber not through by then is lost
constexpr std::chrono::microseconds max_hold{300};

void spin_for(std::chrono::microseconds d) {
    auto const until = steady::now() + d;
    while (steady::now() < until) {
    }
}

// Waits until `flag` reaches `value`, at most `limit`; true if it did.
bool await(std::atomic<int> const& flag, int value, steady::duration limit) {
    auto const until = steady::now() + limit;
    while (flag.load() != value)
        if (steady::now() > until)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// The two timed mutexes: A holds the mutex; the impatient fiber gives up, the
// patient one locks.
template <class Mutex>
struct mutex_round {
    Mutex m;
    void hold() { m.lock(); }
    void release() { m.unlock(); }
    void impatient(std::chrono::microseconds patience) {
        if (m.try_lock_for(patience))
            m.unlock();
    }
    void patient() {
        m.lock();
        m.unlock();
    }
    // A lost wake-up leaves the mutex free and the patient fiber queued: an
    // unlock of A's own reaches it.
    void rescue() {
        m.lock();
        m.unlock();
    }
};

// The two condition variables: A signals once; the patient fiber waits for the
// signal, the impatient one passes on a wake-up it was given in time.
template <class Cv>
struct cv_round {
    qf::mutex mtx;
    Cv cv;
    bool ready = false;
    void hold() {
        std::lock_guard<qf::mutex> lk(mtx);
        ready = false;
    }
    void release() {
        {
            std::lock_guard<qf::mutex> lk(mtx);
            ready = true;
        }
        cv.notify_one();
    }
    void impatient(std::chrono::microseconds patience) {
        bool notified = false;
        {
            std::unique_lock<qf::mutex> lk(mtx);
            if (!ready)
                notified = cv.wait_for(lk, patience) == std::cv_status::no_timeout;
        }
        if (notified)
            cv.notify_one();
    }
    void patient() {
        std::unique_lock<qf::mutex> lk(mtx);
        cv.wait(lk, [&] { return ready; });
    }
    void rescue() { cv.notify_all(); }
};

struct outcome {
    int rounds = 0;
    int lost = 0;
};

template <class Round>
outcome run_rounds() {
    Round r;
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> stop{false};
    std::atomic<long> patience_us{0};

    std::thread b([&] {
        for (int i = 1;; ++i) {
            while (started.load() != i && !stop.load())
                std::this_thread::yield();
            if (stop.load())
                return;
            std::chrono::microseconds const patience{patience_us.load()};
            qf::fiber impatient([&] { r.impatient(patience); });
            qf::fiber patient([&] { r.patient(); });
            impatient.join();
            patient.join();
            finished.store(i);
        }
    });

    outcome result;
    std::minstd_rand random(17);
    std::uniform_int_distribution<long> patience(50, 250);
    std::uniform_int_distribution<long> hold(0, max_hold.count());
    auto const until = steady::now() + time_budget;
    for (int i = 1; i <= rounds && steady::now() < until; ++i) {
        r.hold();
        patience_us.store(patience(random));
        started.store(i);
        spin_for(std::chrono::microseconds(hold(random)));
        r.release();
        if (!await(finished, i, stuck_after)) {
            ++result.lost;
            r.rescue();
            if (!await(finished, i, 10s))
                std::terminate(); // B is wedged: nothing sound to report
        }
        result.rounds = i;
    }
    stop.store(true);
    b.join();
    return result;
}

template <class Round>
void check(char const* primitive) {
    outcome const o = run_rounds<Round>();
    QUILL_TEST_MESSAGE(primitive << ": " << o.rounds << " rounds");
    QUILL_TEST_CONTEXT(primitive << " after " << o.rounds << " rounds") {
        QUILL_CHECK_EQUAL(o.lost, 0);
        QUILL_CHECK_GT(o.rounds, 100);
    }
}

} // namespace

QUILL_AUTO_TEST_CASE(timed_mutex_passes_the_wake_up_on) {
    check<mutex_round<qf::timed_mutex>>("timed_mutex");
}

QUILL_AUTO_TEST_CASE(recursive_timed_mutex_passes_the_wake_up_on) {
    check<mutex_round<qf::recursive_timed_mutex>>("recursive_timed_mutex");
}

QUILL_AUTO_TEST_CASE(condition_variable_passes_the_wake_up_on) {
    check<cv_round<qf::condition_variable>>("condition_variable");
}

QUILL_AUTO_TEST_CASE(condition_variable_any_passes_the_wake_up_on) {
    check<cv_round<qf::condition_variable_any>>("condition_variable_any");
}
