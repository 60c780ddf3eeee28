// Fiber synchronisation on one thread: the four mutexes and their errors,
// both condition variables with and without predicates and time-outs, the
// barrier, and wait queues whose waiters time out.
#define QUILL_TEST_MODULE fiber_sync
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace qf = quill::fibers;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

// Accepts a lock error of the code whose text is `message` and the code's own.
bool expect_lock_error(qf::lock_error const& e, std::errc code, std::string const& message) {
    // The expected text ends in the standard library's own message for the code, so the comparison
    // holds whatever wording the platform uses.
    std::string const expected = message + ": " + std::make_error_code(code).message();
    QUILL_CHECK_EQUAL(e.code(), std::make_error_code(code));
    QUILL_CHECK_EQUAL(std::string(e.what()), expected);
    // The checks above report which part differed; the returned value is what the exception check
    // takes as its verdict, so both have to agree.
    return e.code() == std::make_error_code(code) && e.what() == expected;
}

auto deadlock = [](qf::lock_error const& e) {
    return expect_lock_error(e, std::errc::resource_deadlock_would_occur,
                             "quill fiber: a deadlock is detected");
};
// The text is compared whole, so the two spaces after "no" are part of what must match.
auto no_privilege = [](qf::lock_error const& e) {
    return expect_lock_error(e, std::errc::operation_not_permitted,
                             "quill fiber: no  privilege to perform the operation");
};

// Every mutex kind excludes: two fibers adding in turns with a yield inside
// the critical section never interleave.
template <class M>
void check_excludes(char const* kind) {
    M m;
    std::string trace;
    std::vector<qf::fiber> fibers;
    // The fibers get the letter by copy because the loop variable is gone by the time they run;
    // the mutex and the trace are shared by reference and outlive them through the joins below.
    for (char name : std::string("ab"))
        fibers.emplace_back([&, name] {
            for (int i = 0; i < 3; ++i) {
                std::lock_guard<M> lk(m);
                trace += name;
                // Yielding while the lock is held gives the other fiber its chance to break in. It
                // must block on the mutex instead; without exclusion the trace could begin "ab"
                // rather than "aa".
                qf::this_fiber::yield();
                trace += name;
            }
        });
    for (auto& f : fibers)
        f.join();
    QUILL_TEST_CONTEXT(kind) {
        // Two fibers times three rounds times two letters make 12. Only the pairs at 0-1, 2-3 and
        // so on are compared, so which fiber goes first, or how often they alternate, doesn't
        // matter.
        QUILL_CHECK_EQUAL(trace.size(), 12u);
        for (std::size_t i = 0; i < trace.size(); i += 2)
            QUILL_CHECK_EQUAL(trace[i], trace[i + 1]);
    }
}

// Covers both ways of not being the owner: first nobody holds the mutex, then the main fiber holds
// it while another fiber tries. The last unlock succeeds only if the refused one left ownership
// with the main fiber.
template <class M>
void check_unlock_by_non_owner_fails(char const* kind) {
    QUILL_TEST_CONTEXT(kind) {
        M m;
        QUILL_CHECK_EXCEPTION(m.unlock(), qf::lock_error, no_privilege);
        m.lock();
        qf::fiber other([&] { QUILL_CHECK_EXCEPTION(m.unlock(), qf::lock_error, no_privilege); });
        other.join();
        m.unlock();
    }
}

} // namespace

QUILL_AUTO_TEST_SUITE(mutexes)

QUILL_AUTO_TEST_CASE(every_mutex_excludes) {
    check_excludes<qf::mutex>("mutex");
    check_excludes<qf::timed_mutex>("timed_mutex");
    check_excludes<qf::recursive_mutex>("recursive_mutex");
    check_excludes<qf::recursive_timed_mutex>("recursive_timed_mutex");
}

QUILL_AUTO_TEST_CASE(unlock_by_non_owner_is_a_lock_error) {
    check_unlock_by_non_owner_fails<qf::mutex>("mutex");
    check_unlock_by_non_owner_fails<qf::timed_mutex>("timed_mutex");
    check_unlock_by_non_owner_fails<qf::recursive_mutex>("recursive_mutex");
    check_unlock_by_non_owner_fails<qf::recursive_timed_mutex>("recursive_timed_mutex");
}

QUILL_AUTO_TEST_CASE(relocking_a_plain_mutex_is_a_deadlock_error) {
    qf::mutex m;
    m.lock();
    QUILL_CHECK_EXCEPTION(m.lock(), qf::lock_error, deadlock);
    // For the owner, try_lock throws as lock does instead of returning false; false is what a
    // fiber that isn't the owner gets.
    QUILL_CHECK_EXCEPTION(m.try_lock(), qf::lock_error, deadlock);
    m.unlock();
    qf::timed_mutex tm;
    tm.lock();
    QUILL_CHECK_EXCEPTION(tm.lock(), qf::lock_error, deadlock);
    // The timed wait has no owner check: it waits out its deadline.
    QUILL_CHECK(!tm.try_lock_for(5ms));
    tm.unlock();
}

QUILL_AUTO_TEST_CASE(try_lock_yields_first) {
    qf::mutex m;
    std::string order;
    qf::fiber other([&] { order += "other,"; });
    // The new fiber hasn't run yet when this call is made. The order "other,main," shows that the
    // call let it run before returning, even though the mutex was free.
    QUILL_CHECK(m.try_lock()); // free: taken, but other runs first
    order += "main,";
    QUILL_CHECK_EQUAL(order, std::string("other,main,"));
    // A separate fiber is needed to see a plain false, since the main fiber owns the mutex and
    // would get the deadlock error.
    qf::fiber contender([&] { QUILL_CHECK(!m.try_lock()); });
    contender.join();
    m.unlock();
    other.join();
}

QUILL_AUTO_TEST_CASE(recursive_mutex_needs_as_many_unlocks) {
    qf::recursive_mutex m;
    bool taken = false;
    m.lock();
    m.lock();
    // A successful try_lock by the owner counts as another level, so three unlocks are now due.
    QUILL_CHECK(m.try_lock());
    qf::fiber waiter([&] {
        std::lock_guard<qf::recursive_mutex> lk(m);
        taken = true;
    });
    for (int i = 0; i < 3; ++i) {
        // The yield comes before the unlock so that the waiter gets a chance to run at each depth:
        // it is checked with three, two and one levels still held, and may lock only after the
        // third unlock.
        qf::this_fiber::yield();
        QUILL_CHECK(!taken);
        m.unlock();
    }
    waiter.join();
    QUILL_CHECK(taken);
}

QUILL_AUTO_TEST_CASE(timed_mutexes_time_out) {
    struct row {
        char const* what;
        bool (*attempt)(qf::timed_mutex&);
        bool expected;
    };
    qf::timed_mutex m;
    // A deadline already past fails even though the mutex is free. The table's lambdas capture
    // nothing, which lets them convert to the plain function pointer in the row.
    row const rows[] = {
        {"past deadline, free mutex",
         [](qf::timed_mutex& tm) { return tm.try_lock_until(steady::now() - 1ms); }, false},
        {"free mutex", [](qf::timed_mutex& tm) { return tm.try_lock_for(10ms); }, true},
    };
    for (row const& r : rows) {
        bool const got = r.attempt(m);
        QUILL_TEST_INFO(r.what);
        QUILL_CHECK_EQUAL(got, r.expected);
        // A row that took the mutex has to give it back, because the fiber launched below needs it
        // free.
        if (got)
            m.unlock();
    }
    // Held by another fiber for longer than the wait.
    qf::fiber holder([&] {
        std::lock_guard<qf::timed_mutex> lk(m);
        qf::this_fiber::sleep_for(40ms);
    });
    // Lets the holder take the mutex before the clock is read. It then sleeps for 40 ms, so the 10
    // ms attempt ends with about 30 ms still to go.
    qf::this_fiber::yield();
    auto const start = steady::now();
    QUILL_CHECK(!m.try_lock_for(10ms));
    QUILL_CHECK(steady::now() - start >= 10ms);
    // This deadline is on another clock than the earlier ones, and its 2 s are ample for the
    // holder's remaining sleep.
    QUILL_CHECK(m.try_lock_until(std::chrono::system_clock::now() + 2s)); // released meanwhile
    m.unlock();
    holder.join();

    qf::recursive_timed_mutex rm;
    QUILL_CHECK(rm.try_lock_for(1ms));
    QUILL_CHECK(rm.try_lock_until(steady::now() + 1ms));
    // Even the owner fails on a past deadline, and the failed attempt adds no level: two locks
    // succeeded, so two unlocks balance them and a third is refused.
    QUILL_CHECK(!rm.try_lock_until(steady::now() - 1ms));
    rm.unlock();
    rm.unlock();
    QUILL_CHECK_EXCEPTION(rm.unlock(), qf::lock_error, no_privilege);
}

QUILL_AUTO_TEST_CASE(a_timed_out_waiter_does_not_swallow_the_next_unlock) {
    qf::timed_mutex m;
    m.lock();
    bool timed_out = false, locked = false;
    // Launched first so that its entry can stand ahead of the patient fiber's in the queue. Were
    // that entry to stay after the time-out and absorb the unlock, the patient fiber would never
    // wake and its join would hang.
    qf::fiber impatient([&] { timed_out = !m.try_lock_for(5ms); });
    qf::fiber patient([&] {
        m.lock();
        locked = true;
        m.unlock();
    });
    impatient.join(); // its entry left the queue
    m.unlock();       // must reach the patient one
    patient.join();
    QUILL_CHECK(timed_out);
    QUILL_CHECK(locked);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(condition_variables)

QUILL_AUTO_TEST_CASE(condition_variable_wakes_one_or_all) {
    qf::mutex m;
    qf::condition_variable cv;
    int value = 0;
    int woken = 0;
    std::vector<qf::fiber> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            std::unique_lock<qf::mutex> lk(m);
            // Each waiter that gets through uses up one unit of value, so a fiber woken when none
            // is left goes back to waiting.
            cv.wait(lk, [&] { return value > 0; });
            ++woken;
            --value;
        });
    qf::this_fiber::yield(); // all three wait
    {
        std::lock_guard<qf::mutex> lk(m);
        value = 1;
    }
    // With value at 1, one waiter passes and brings it back to 0. The later value of 2 covers
    // exactly the two that remain.
    cv.notify_one();
    qf::this_fiber::yield();
    QUILL_CHECK_EQUAL(woken, 1);
    {
        std::lock_guard<qf::mutex> lk(m);
        value = 2;
    }
    cv.notify_all();
    for (auto& f : waiters)
        f.join();
    QUILL_CHECK_EQUAL(woken, 3);
}

QUILL_AUTO_TEST_CASE(condition_variable_timeouts) {
    qf::mutex m;
    qf::condition_variable cv;
    std::unique_lock<qf::mutex> lk(m);
    auto const start = steady::now();
    // Nobody notifies here, so the wait must last its full time, and it must hold the lock again
    // on return although it timed out.
    QUILL_TEST(cv.wait_for(lk, 10ms) == std::cv_status::timeout);
    QUILL_CHECK(steady::now() - start >= 10ms);
    QUILL_CHECK(lk.owns_lock());
    QUILL_TEST(cv.wait_until(lk, steady::now() - 1ms) == std::cv_status::timeout);
    // With a predicate the result is the predicate's last answer: false once the 5 ms are over,
    // and true at once in the next line, without spending the hour.
    QUILL_CHECK(!cv.wait_for(lk, 5ms, [] { return false; }));
    QUILL_CHECK(cv.wait_until(lk, steady::now() + 1h, [] { return true; }));

    bool flag = false;
    // The main fiber holds the mutex at launch, so the notifier can set the flag only once the
    // wait below has released it. The notification therefore can't come before the wait.
    qf::fiber notifier([&] {
        std::lock_guard<qf::mutex> g(m);
        flag = true;
        cv.notify_one();
    });
    QUILL_CHECK(cv.wait_for(lk, 10s, [&] { return flag; }));
    lk.unlock();
    notifier.join();

    // Waiting without holding the mutex is refused.
    std::unique_lock<qf::mutex> unowned(m, std::defer_lock);
    QUILL_CHECK_EXCEPTION(cv.wait(unowned), std::system_error, [](std::system_error const& e) {
        return e.code() == std::make_error_code(std::errc::operation_not_permitted);
    });
}

QUILL_AUTO_TEST_CASE(condition_variable_any_with_other_locks) {
    qf::condition_variable_any cv;
    qf::recursive_mutex m;
    bool ready = false;
    qf::fiber notifier([&] {
        std::lock_guard<qf::recursive_mutex> lk(m);
        ready = true;
        cv.notify_all();
    });
    {
        std::unique_lock<qf::recursive_mutex> lk(m);
        // The predicate makes the order harmless: if the notifier has already run, ready is true
        // and the wait returns without needing a notification.
        cv.wait(lk, [&] { return ready; });
        // Without a predicate ready isn't consulted, so this times out although it is true; the
        // next call has the predicate and succeeds.
        QUILL_TEST(cv.wait_for(lk, 1ms) == std::cv_status::timeout);
        QUILL_CHECK(
            cv.wait_until(lk, std::chrono::system_clock::now() + 10ms, [&] { return ready; }));
    }
    notifier.join();
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_CASE(barrier_releases_each_cycle) {
    qf::barrier b(3);
    int trues = 0;
    std::vector<int> passed(3, 0);
    std::vector<qf::fiber> fibers;
    for (int i = 0; i < 3; ++i)
        fibers.emplace_back([&, i] {
            for (int cycle = 0; cycle < 2; ++cycle) {
                // One of the three arrivals in a cycle gets true, so two cycles give 2; if all got
                // it, the count would be 6. The second cycle also needs the barrier to have reset
                // itself.
                if (b.wait())
                    ++trues;
                ++passed[i];
            }
        });
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(trues, 2); // one per cycle
    std::vector<int> const twice_each{2, 2, 2};
    QUILL_CHECK_EQUAL_COLLECTIONS(passed.begin(), passed.end(), twice_each.begin(),
                                  twice_each.end());

    qf::barrier single(1);
    // With a count of one, the first arrival is also the last, so it gets true without any other
    // fiber.
    QUILL_CHECK(single.wait());
    QUILL_CHECK_EXCEPTION(qf::barrier(0), qf::fiber_error, [](qf::fiber_error const& e) {
        QUILL_CHECK_EQUAL(e.code(), std::make_error_code(std::errc::invalid_argument));
        // Only the prefix is compared, because what follows it is left to the platform's wording.
        QUILL_CHECK(std::string(e.what()).starts_with("quill fiber: zero initial barrier count: "));
        return e.code() == std::make_error_code(std::errc::invalid_argument) &&
               std::string(e.what()).starts_with("quill fiber: zero initial barrier count: ");
    });
}

QUILL_AUTO_TEST_CASE(wait_queue_moves_and_drops_stale_entries) {
    qf::wait_queue q;
    QUILL_CHECK(q.empty());
    q.notify_one(); // nothing to do
    qf::detail::spinlock_ttas lock;
    int woken = 0;
    std::vector<qf::fiber> fibers;
    for (int i = 0; i < 2; ++i)
        fibers.emplace_back([&] {
            std::unique_lock<qf::detail::spinlock_ttas> lk(lock);
            // The spinlock is held on entry, and the notifying side below takes the same one, so
            // queueing and notifying can't overlap.
            q.suspend_and_wait(lk, qf::context::active());
            ++woken;
        });
    qf::this_fiber::yield();
    QUILL_CHECK(!q.empty());
    // Both fibers are suspended while their entries move twice. Had a move lost one, notify_all
    // would miss that fiber and its join would hang.
    qf::wait_queue moved(std::move(q));
    QUILL_CHECK(q.empty() && !moved.empty());
    qf::wait_queue other;
    other = std::move(moved);
    QUILL_CHECK(moved.empty() && !other.empty());
    {
        std::lock_guard<qf::detail::spinlock_ttas> lk(lock);
        other.notify_all();
    }
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(woken, 2);

    // Entries of waiters that timed out are skipped by notify_one.
    bool timed_out = false, notified = false;
    qf::fiber late([&] {
        std::unique_lock<qf::detail::spinlock_ttas> lk(lock);
        timed_out = !other.suspend_and_wait_until(lk, qf::context::active(), steady::now() + 2ms);
    });
    // Joining first makes sure the 2 ms wait has ended before the next waiter enters the same
    // queue.
    late.join();
    qf::fiber waiter([&] {
        std::unique_lock<qf::detail::spinlock_ttas> lk(lock);
        notified = other.suspend_and_wait_until(lk, qf::context::active(), steady::now() + 10s);
    });
    qf::this_fiber::yield();
    {
        std::lock_guard<qf::detail::spinlock_ttas> lk(lock);
        // The single notification has to reach the live waiter. If a leftover entry took it, that
        // waiter would run out its 10 s and notified would stay false.
        other.notify_one();
    }
    waiter.join();
    QUILL_CHECK(timed_out && notified);
}
