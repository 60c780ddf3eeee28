// Fibers on one thread: creation, join and detach, launch policies, yield
// order, sleeping, fiber-specific storage, forced unwinding, properties, the
// sleep queue's ordering and the error types.
#define QUILL_TEST_MODULE fiber_core
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include "allocation_counter.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qf = quill::fibers;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

// Accepts an error of the code whose text is `message` and the code's own.
template <class E>
auto expect_error(std::errc code, std::string const& message) {
    // A predicate for the exception checks. The two inner checks report the code and the text
    // separately, so a mismatch shows which of them differs; the returned value then decides the
    // outer check. The expected text is the message, a colon and a space, and the platform's own
    // wording for the code.
    return [code, message](E const& e) {
        std::string const expected = message + ": " + std::make_error_code(code).message();
        QUILL_CHECK_EQUAL(e.code(), std::make_error_code(code));
        QUILL_CHECK_EQUAL(std::string(e.what()), expected);
        return e.code() == std::make_error_code(code) && e.what() == expected;
    };
}

// Looks at the code alone, for a case that does not pin the text.
bool invalid_argument(qf::fiber_error const& e) {
    return e.code() == std::make_error_code(std::errc::invalid_argument);
}

} // namespace

QUILL_AUTO_TEST_SUITE(lifetime)

QUILL_AUTO_TEST_CASE(fiber_runs_its_function_with_copied_arguments) {
    // The function takes the string's length plus n, so "abc" and 4 give 3 + 4 = 7.
    int result = 0;
    std::string text = "abc";
    qf::fiber f([&result](std::string s, int n) { result = static_cast<int>(s.size()) + n; }, text,
                4);
    // Still before the join. Were the fiber to read the caller's string instead of its own copy,
    // the 19 characters here would make the result 23.
    text = "changed after start";
    QUILL_CHECK(f.joinable());
    QUILL_CHECK(f.get_id() != qf::fiber::id());
    std::ostringstream printed;
    printed << f.get_id();
    QUILL_CHECK(!printed.str().empty());
    f.join();
    QUILL_CHECK(!f.joinable());
    QUILL_TEST(f.get_id() == qf::fiber::id());
    QUILL_CHECK_EQUAL(result, 7);
}

QUILL_AUTO_TEST_CASE(handles_move_and_swap) {
    bool ran = false;
    qf::fiber a([&ran] { ran = true; });
    // The id belongs to the fiber and not to the handle, so it serves below to follow the fiber
    // through a move construction, a swap and a move assignment.
    auto const id = a.get_id();
    qf::fiber b(std::move(a));
    QUILL_CHECK(!a.joinable());
    QUILL_TEST(b.get_id() == id);
    qf::fiber c;
    // Swapping with an empty handle has to leave the other side empty, hence the check that b lost
    // its fiber.
    c.swap(b);
    QUILL_CHECK(c.get_id() == id && !b.joinable());
    b = std::move(c);
    QUILL_TEST(b.get_id() == id);
    b.join();
    QUILL_CHECK(ran);
}

QUILL_AUTO_TEST_CASE(join_and_detach_errors) {
    qf::fiber empty;
    // An empty handle is "not joinable", never "joining itself".
    QUILL_CHECK_EXCEPTION(empty.join(), qf::fiber_error,
                          expect_error<qf::fiber_error>(std::errc::invalid_argument,
                                                        "quill fiber: fiber not joinable"));
    QUILL_CHECK_EXCEPTION(empty.detach(), qf::fiber_error,
                          expect_error<qf::fiber_error>(std::errc::invalid_argument,
                                                        "quill fiber: fiber not joinable"));
    // Declared before the fiber exists so that the lambda can refer to the handle. It works
    // because the new fiber does not run until the join below: by then the assignment is done, and
    // the fiber finds itself in the handle instead of an empty one.
    qf::fiber self;
    bool thrown = false;
    self = qf::fiber([&] {
        try {
            self.join();
        } catch (qf::fiber_error const& e) {
            // The text is compared up to the colon; what follows is the system's wording for the
            // code.
            thrown = e.code() == std::make_error_code(std::errc::resource_deadlock_would_occur) &&
                     std::string(e.what()).starts_with("quill fiber: trying to join itself: ");
        }
    });
    // The failed join inside the fiber must leave the handle joinable, or this one would throw.
    self.join();
    QUILL_CHECK(thrown);
}

QUILL_AUTO_TEST_CASE(joining_a_finished_fiber_returns_at_once) {
    qf::fiber f([] {});
    qf::this_fiber::yield(); // f runs to its end
    // The fiber has ended by now, so nothing is left to wake a joiner: join has to notice the end
    // by itself instead of suspending.
    f.join();
    QUILL_CHECK(!f.joinable());
}

QUILL_AUTO_TEST_CASE(detached_fibers_finish_on_their_own) {
    int done = 0;
    // The handles are temporaries and gone after each round. The fibers refer to `done`, so the
    // case may not return before all three have counted.
    for (int i = 0; i < 3; ++i)
        qf::fiber([&done] {
            qf::this_fiber::yield();
            ++done;
        }).detach();
    // With no handle to join, yielding is what gives the fibers their turns.
    while (done < 3)
        qf::this_fiber::yield();
    QUILL_CHECK_EQUAL(done, 3);
}

// A capture whose destructor does what only a running fiber can: it waits for
// a mutex another fiber holds, joins a fiber and sleeps.
struct blocking_capture {
    qf::mutex* held;
    qf::fiber* other;
    int* destroyed;
    // True in the one object that still has the work to do. The capture is moved on its way into
    // the fiber, and each moved-from object is destroyed as well; without the flag it would lock,
    // join and count too.
    bool owner = true;

    blocking_capture(qf::mutex& m, qf::fiber& f, int& d) : held(&m), other(&f), destroyed(&d) {}
    // Declaring the move constructor removes the copy, so there is one owner at a time.
    blocking_capture(blocking_capture&& from) noexcept
        : held(from.held), other(from.other), destroyed(from.destroyed) {
        from.owner = false;
    }
    ~blocking_capture() {
        if (!owner)
            return;
        // Three different waits in a row: for the mutex, for another fiber and for a deadline.
        // Each suspends the fiber whose function is being destroyed, which needs that fiber's
        // stack and context to be still in working order.
        std::lock_guard<qf::mutex> lk(*held);
        other->join();
        qf::this_fiber::sleep_for(1ms);
        // Counted last, so the number shows destructors that got through all their waits, not ones
        // that merely began.
        ++*destroyed;
    }
};

QUILL_AUTO_TEST_CASE(the_function_goes_on_the_fibers_stack_when_it_returns) {
    qf::mutex m;
    int destroyed = 0;
    // Created first so that it runs first: it has the mutex and gives up its turn three times
    // before f's capture is destroyed, so the destructor really finds the mutex held.
    qf::fiber holder([&] {
        std::lock_guard<qf::mutex> lk(m);
        for (int i = 0; i < 3; ++i)
            qf::this_fiber::yield();
    });
    qf::fiber other([] { qf::this_fiber::yield(); });
    bool ran = false;
    qf::fiber f([capture = blocking_capture(m, other, destroyed), &ran] { ran = true; });
    f.join();
    // Destroyed before the fiber ended, so before join returned.
    QUILL_CHECK(ran);
    QUILL_CHECK_EQUAL(destroyed, 1);
    // The handle was joined from inside the capture's destructor; joining it again here would
    // throw.
    QUILL_CHECK(!other.joinable());
    holder.join();

    // Detached, the fiber's last reference goes in the dispatcher, which is
    // no place for a destructor to wait.
    qf::fiber holder2([&] {
        std::lock_guard<qf::mutex> lk(m);
        for (int i = 0; i < 3; ++i)
            qf::this_fiber::yield();
    });
    qf::fiber other2([] { qf::this_fiber::yield(); });
    // No handle is left to wait on, so `destroyed` is the sign of the end. It goes from 1 to 2
    // once the second capture has done its waits.
    qf::fiber([capture = blocking_capture(m, other2, destroyed)] {}).detach();
    // A time limit turns a destructor that gets stuck into a failed check instead of a test that
    // hangs.
    auto const patience = steady::now() + 10s;
    while (destroyed < 2 && steady::now() < patience)
        qf::this_fiber::yield();
    QUILL_CHECK_EQUAL(destroyed, 2);
    holder2.join();

    // A promise among the captures is broken as the function returns: a
    // fiber that waits on its future before joining is not kept waiting.
    std::promise<int> promise;
    // A future of the standard library blocks the whole thread when waited on, and with it the
    // fiber that has to break the promise. The loop below therefore asks with a zero timeout and
    // yields between questions.
    std::future<int> future = promise.get_future();
    qf::fiber keeper([p = std::move(promise)] {});
    auto const give_up = steady::now() + 10s;
    while (future.wait_for(0s) != std::future_status::ready && steady::now() < give_up)
        qf::this_fiber::yield();
    bool const broken = future.wait_for(0s) == std::future_status::ready;
    QUILL_CHECK(broken);
    // Calling get() on a future that is not ready would block the thread for good, so it is
    // reached only once the state is known to be ready.
    if (broken)
        QUILL_CHECK_EXCEPTION(future.get(), std::future_error, [](std::future_error const& e) {
            return e.code() == std::future_errc::broken_promise;
        });
    keeper.join();
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(launching)

QUILL_AUTO_TEST_CASE(launch_policies_decide_who_runs_first) {
    struct row {
        qf::launch policy;
        char const* expected;
    };
    // With immediate, the constructor switches to the new fiber before it returns, so "fiber," is
    // written first. With queued, the launcher goes on and the fiber gets its first turn when the
    // launcher blocks in join.
    for (row const& r : {row{qf::launch::immediate, "fiber,launcher,"},
                         row{qf::launch::queued, "launcher,fiber,"}}) {
        std::string order;
        qf::fiber f(r.policy, [&order] { order += "fiber,"; });
        order += "launcher,";
        f.join();
        QUILL_TEST_INFO("launch::" << (r.policy == qf::launch::immediate ? "immediate" : "queued"));
        QUILL_CHECK_EQUAL(order, std::string(r.expected));
    }
}

QUILL_AUTO_TEST_CASE(round_robin_yields_in_ready_order) {
    std::string order;
    std::vector<qf::fiber> fibers;
    for (char name : std::string("abc"))
        fibers.emplace_back([&order, name] {
            // Each fiber writes its letter and goes to the back of the queue, so one pass over the
            // three gives "abc" and three passes give the expected text. The main fiber waits in
            // join meanwhile and writes nothing.
            for (int i = 0; i < 3; ++i) {
                order += name;
                qf::this_fiber::yield();
            }
        });
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(order, std::string("abcabcabc"));
}

// A program's own first-in first-out algorithm, with each of the shorter ways
// an algorithm may declare (or none): the order stays round_robin's, also
// with sleepers and fibers woken from another thread about (which the
// shorter ways must not pass by).
template <int Way>
class own_fifo final : public qf::algo::algorithm {
public:
    own_fifo() noexcept {
        // Way 0 declares nothing, way 1 declares that the ready queue is private, and way 2 hands
        // over the queue itself. The members are constructed before this body runs, so m_fifo can
        // be passed on here.
        if constexpr (Way == 1)
            declare(private_ready_queue);
        if constexpr (Way == 2)
            declare_ready_fifo(m_fifo);
    }
    // Way 2 must put fibers into the very queue it declared; the other ways keep to m_list. The
    // container a way does not use stays empty, and the three functions below choose by the same
    // test.
    void awakened(qf::context* ctx) noexcept override {
        if constexpr (Way == 2)
            m_fifo.push_back(ctx);
        else
            m_list.push_back(ctx);
    }
    qf::context* pick_next() noexcept override {
        if constexpr (Way == 2)
            return m_fifo.pop_front();
        else
            return m_list.pop_front();
    }
    bool has_ready_fibers() const noexcept override {
        return Way == 2 ? !m_fifo.empty() : !m_list.empty();
    }
    void suspend_until(time_point const& deadline) override {
        std::unique_lock<std::mutex> lk(m_mtx);
        // Waits for the deadline or a notification, but no longer than 10 ms at a time, so a far
        // deadline just means coming back here again. The flag is the predicate: a notification
        // that came before the wait began ends it at once.
        m_cnd.wait_until(lk, std::min(deadline, steady::now() + 10ms), [this] { return m_flag; });
        // Reset under the mutex, so that one notification ends one wait and the next wait starts
        // afresh.
        m_flag = false;
    }
    void notify() override {
        {
            std::lock_guard<std::mutex> lk(m_mtx);
            // Set under the mutex. Otherwise it could slip in between the waiter's test of the
            // flag and its going to sleep, and the wake-up would be missed until the wait times
            // out.
            m_flag = true;
        }
        m_cnd.notify_all();
    }

private:
    qf::detail::intrusive_list<qf::context, qf::context::ready_traits> m_list;
    ready_fifo m_fifo;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
};

template <int Way>
void check_own_fifo_order() {
    // The algorithm is installed on a new thread before any fiber is created there, so all the
    // fibers below go through it from their first turn.
    std::thread([] {
        qf::use_scheduling_algorithm<own_fifo<Way>>();
        std::string order;
        std::vector<qf::fiber> fibers;
        for (char name : std::string("abc"))
            fibers.emplace_back([&order, name] {
                for (int i = 0; i < 3; ++i) {
                    order += name;
                    qf::this_fiber::yield();
                }
            });
        // A sleeper and a fiber woken from another thread, while they yield.
        qf::fiber sleeper([] { qf::this_fiber::sleep_for(2ms); });
        qf::mutex m;
        qf::condition_variable cv;
        bool go = false;
        // The flag is guarded by the mutex, so it does not matter whether the other thread sets it
        // before or after this fiber starts to wait.
        qf::fiber woken([&] {
            std::unique_lock<qf::mutex> lk(m);
            cv.wait(lk, [&] { return go; });
        });
        std::thread other([&] {
            std::lock_guard<qf::mutex> lk(m);
            go = true;
            cv.notify_all();
        });
        for (auto& f : fibers)
            f.join();
        sleeper.join();
        woken.join();
        // Joined last, because joining a std::thread blocks this whole thread and no fiber on it
        // could run meanwhile.
        other.join();
        QUILL_CHECK_EQUAL(order, std::string("abcabcabc"));
    }).join();
}

QUILL_AUTO_TEST_CASE(own_fifo_algorithms_keep_the_order_with_each_declared_way) {
    check_own_fifo_order<0>();
    check_own_fifo_order<1>();
    check_own_fifo_order<2>();
}

QUILL_AUTO_TEST_CASE(own_stack_allocator_and_size) {
    int depth = 0;
    // 16 KB are enough for this small function; the size is given together with the allocator.
    qf::fiber f(std::allocator_arg, qf::fixedsize_stack(16 * 1024), [&depth] { depth = 1; });
    f.join();
    QUILL_CHECK_EQUAL(depth, 1);
    // A stack with no room to run is refused, not overrun.
    QUILL_CHECK_EXCEPTION(qf::fiber(std::allocator_arg, qf::fixedsize_stack(1024), [] {}),
                          qf::fiber_error, invalid_argument);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(sleeping)

QUILL_AUTO_TEST_CASE(sleeps_last_until_their_deadline) {
    auto const start = steady::now();
    qf::this_fiber::sleep_for(20ms);
    QUILL_CHECK(steady::now() - start >= 20ms);

    // A deadline in the past: ready on the next pass.
    qf::this_fiber::sleep_until(steady::now() - 1s);
    // A negative duration is a deadline in the past too. Both calls must simply return.
    qf::this_fiber::sleep_for(-5ms);

    // Other clocks work too.
    auto const sys_start = steady::now();
    qf::this_fiber::sleep_until(std::chrono::system_clock::now() + 10ms);
    // One millisecond less than was asked for, since the deadline comes from the system clock and
    // the elapsed time from the steady one.
    QUILL_CHECK(steady::now() - sys_start >= 9ms);
}

QUILL_AUTO_TEST_CASE(equal_deadlines_wake_in_sleep_order) {
    // Computed once and shared, so the four deadlines are exactly equal. A sleep_for in each fiber
    // would give four slightly different ones, and the order of equals would not be tested.
    auto const deadline = steady::now() + 15ms;
    std::string order;
    std::vector<qf::fiber> fibers;
    for (char name : std::string("xyzw"))
        fibers.emplace_back([&order, name, deadline] {
            qf::this_fiber::sleep_until(deadline);
            order += name;
        });
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(order, std::string("xyzw"));
}

QUILL_AUTO_TEST_CASE(sleeping_fibers_wake_in_deadline_order) {
    std::string order;
    std::vector<qf::fiber> fibers;
    // Started in the order c, a, b with 30, 10 and 20 ms, so neither the order of creation nor
    // that of going to sleep gives the expected "abc".
    for (auto [name, ms] : {std::pair{'c', 30}, {'a', 10}, {'b', 20}})
        fibers.emplace_back([&order, name = name, ms = ms] {
            qf::this_fiber::sleep_for(std::chrono::milliseconds(ms));
            order += name;
        });
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(order, std::string("abc"));
}

QUILL_AUTO_TEST_CASE(main_fiber_is_woken_from_another_thread) {
    qf::mutex m;
    qf::condition_variable cv;
    bool ready = false;
    std::thread other([&] {
        // Gives the main fiber time to block first. With no other fiber on its thread, the thread
        // itself is then idle, and the wake-up has to reach it from outside.
        std::this_thread::sleep_for(20ms);
        std::unique_lock<qf::mutex> lk(m);
        ready = true;
        cv.notify_one();
    });
    {
        std::unique_lock<qf::mutex> lk(m);
        // The predicate also covers the case in which the other thread was quicker: the flag is
        // then set and there is no wait.
        cv.wait(lk, [&] { return ready; });
    }
    other.join();
    QUILL_CHECK(ready);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(fiber_specific_storage)

QUILL_AUTO_TEST_CASE(fiber_specific_storage_is_per_fiber_and_cleaned_up) {
    // Static, since the cleanup lambda captures nothing and still has to reach it.
    static int cleaned = 0;
    cleaned = 0;
    std::vector<int> order;
    {
        qf::fiber_specific_ptr<int> first([](int* p) {
            cleaned += *p;
            delete p;
        });
        qf::fiber_specific_ptr<std::string> second;
        std::vector<qf::fiber> fibers;
        for (int i = 1; i <= 3; ++i)
            fibers.emplace_back([&, i] {
                // Fibers started earlier may have set their values already; a new fiber must still
                // find none.
                QUILL_TEST(first.get() == nullptr);
                first.reset(new int(i));
                second.reset(new std::string(std::to_string(i)));
                // Lets the other fibers set their values before this one reads its own back, so
                // storage shared between them would show up as a wrong number.
                qf::this_fiber::yield();
                QUILL_CHECK_EQUAL(*first, i);
                QUILL_CHECK_EQUAL(*second, std::to_string(i));
            });
        for (auto& f : fibers)
            f.join();
        // The three fibers have ended and their values were cleaned up with them: 1 + 2 + 3 = 6.
        QUILL_CHECK_EQUAL(cleaned, 6);

        // reset() cleans up the old value, release() gives it back untouched.
        first.reset(new int(10));
        // Replaces 10 and cleans it up, which takes the sum from 6 to 16.
        first.reset(new int(20));
        QUILL_CHECK_EQUAL(cleaned, 16);
        // The value leaves without a cleanup, so 20 is not added and the caller now has to free
        // it.
        std::unique_ptr<int> kept(first.release());
        QUILL_CHECK_EQUAL(*kept, 20);
        QUILL_TEST(first.get() == nullptr);
        // Left in place on purpose: it is cleaned up at the end of the block and takes the sum
        // from 16 to 116.
        first.reset(new int(100));
    }
    // The main fiber's value goes with the pointer object.
    QUILL_CHECK_EQUAL(cleaned, 116);
}

QUILL_AUTO_TEST_CASE(values_of_a_threads_own_code_go_when_the_thread_ends) {
    // The pointer objects outlive the threads; each thread's own code (its
    // main fiber) sets a value of each and returns.
    static std::atomic<int> made{0};
    // Atomic, because the 50 threads of a batch count at the same time.
    static std::atomic<int> freed{0};
    made = 0;
    freed = 0;
    struct counted {
        counted() { ++made; }
        ~counted() { ++freed; }
    };
    // One pointer with the default cleanup and one with a function of its own, so both kinds are
    // seen at the end of a thread.
    qf::fiber_specific_ptr<counted> deleted;
    qf::fiber_specific_ptr<counted> custom([](counted* p) { delete p; });
    constexpr int thread_count = 1000;
    // 20 batches of 50 threads, so no more than 50 of the 1000 are alive at once.
    for (int batch = 0; batch < thread_count / 50; ++batch) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 50; ++t)
            threads.emplace_back([&] {
                deleted.reset(new counted());
                custom.reset(new counted());
            });
        for (auto& t : threads)
            t.join();
    }
    QUILL_CHECK_EQUAL(made.load(), 2 * thread_count);
    // Two values per thread make 2000, and each must have been freed by the time its thread was
    // joined.
    QUILL_CHECK_EQUAL(freed.load(), 2 * thread_count);
}

QUILL_AUTO_TEST_CASE(fss_data_null_inserts_then_erases) {
    qf::context* active = qf::context::active();
    // Counts its calls without touching the data, so it can be run on null and on the address of a
    // local.
    struct counting final : qf::detail::fss_cleanup_function {
        int* calls;
        explicit counting(int* c) : calls(c) {}
        void operator()(void*) override { ++*calls; }
    };
    int calls = 0;
    qf::detail::intrusive_ptr<qf::detail::fss_cleanup_function> cleanup(new counting(&calls));
    int key = 0;
    int value = 0;
    active->set_fss_data(&key, cleanup, nullptr, true); // inserted with null data
    // A missing entry would read as null as well. That there is one shows in the next step, where
    // replacing it runs the cleanup.
    QUILL_TEST(active->get_fss_data(&key) == nullptr);
    active->set_fss_data(&key, cleanup, &value, true);
    // The cleanup ran once, for the null that was replaced and not for the new value.
    QUILL_CHECK_EQUAL(calls, 1);
    QUILL_TEST(active->get_fss_data(&key) == &value);
    // The last argument turns the cleanup off, so the count stays at 1. Erasing also matters for
    // what comes later: the key, the value and the counter are locals of this case, and an entry
    // left behind would refer to them after it ends.
    active->set_fss_data(&key, cleanup, nullptr, false); // erased, no cleanup
    QUILL_CHECK_EQUAL(calls, 1);
    QUILL_TEST(active->get_fss_data(&key) == nullptr);
}

QUILL_AUTO_TEST_SUITE_END()

namespace {

// Writes its name as it is destroyed. It is initialised in place where it is used, so no temporary
// adds a name of its own.
struct tracker {
    std::vector<std::string>* log;
    std::string name;
    ~tracker() { log->push_back(name); }
};

} // namespace

QUILL_AUTO_TEST_SUITE(switching)

QUILL_AUTO_TEST_CASE(forced_unwinding_runs_the_destructors_of_a_suspended_context) {
    std::vector<std::string> log;
    {
        auto c = qf::detail::make_continuation(qf::fixedsize_stack(),
                                               [&log](quill::context::fiber&& caller) {
                                                   tracker outer{&log, "outer"};
                                                   {
                                                       tracker inner{&log, "inner"};
                                                       // The context stays suspended inside this call. When
                                                       // its handle is destroyed, the stack is unwound from
                                                       // here, which skips the next line and destroys inner
                                                       // and then outer.
                                                       caller = std::move(caller).resume();
                                                       log.push_back("never resumed");
                                                   }
                                                   return std::move(caller);
                                               });
        QUILL_CHECK(static_cast<bool>(c));
        c = std::move(c).resume(); // runs up to the switch back
        QUILL_CHECK(static_cast<bool>(c));
        // Suspended is not ended: both trackers are still alive on the context's stack.
        QUILL_CHECK(log.empty());
    } // c goes out of scope while suspended
    std::vector<std::string> const inner_first{"inner", "outer"};
    QUILL_CHECK_EQUAL_COLLECTIONS(log.begin(), log.end(), inner_first.begin(), inner_first.end());
}

QUILL_AUTO_TEST_CASE(continuations_pass_control_back_and_forth) {
    int steps = 0;
    auto c = qf::detail::make_continuation(qf::fixedsize_stack(),
                                           [&steps](quill::context::fiber&& caller) {
                                               for (int i = 0; i < 3; ++i) {
                                                   ++steps;
                                                   // Each switch uses up the handle it is called on and
                                                   // returns a new one for whoever switched back, so
                                                   // the result must be stored before the next round.
                                                   caller = std::move(caller).resume();
                                               }
                                               return std::move(caller);
                                           });
    for (int i = 1; i <= 3; ++i) {
        // Each resume runs one round of the loop, up to the switch back, so the count equals the
        // number of resumes so far.
        c = std::move(c).resume();
        QUILL_CHECK_EQUAL(steps, i);
    }
    c = std::move(c).resume(); // the function returns: it ends and comes back empty
    QUILL_CHECK(!c);
}

QUILL_AUTO_TEST_CASE(wakers_fire_once_per_epoch) {
    qf::waker stale, current;
    bool woken = false;
    qf::fiber f([&] {
        qf::context* self = qf::context::active();
        // Creating the second waker outdates the first, though neither has been used.
        stale = self->create_waker();
        current = self->create_waker();
        // Nothing but a waker makes this fiber ready again. The two were stored outside
        // beforehand, where the main fiber can reach them.
        self->suspend();
        woken = true;
    });
    qf::this_fiber::yield(); // f takes its tickets and suspends
    QUILL_CHECK(!woken);
    QUILL_CHECK(!stale.wake()); // issued before the current one
    // The failed attempt with the outdated waker must not have used up the wake-up: this one still
    // has to succeed.
    QUILL_CHECK(current.wake());
    QUILL_CHECK(!current.wake()); // already used
    f.join();
    QUILL_CHECK(woken);
}

QUILL_AUTO_TEST_SUITE_END()

namespace {

struct priority_props : qf::fiber_properties {
    using fiber_properties::fiber_properties;
    int priority = 0;
    void set_priority(int p) {
        // Stored before the notification, so that whoever is told of the change reads the new
        // value.
        priority = p;
        notify();
    }
};

// Highest priority first; equal priorities in ready order.
class priority_scheduler final : public qf::algo::algorithm_with_properties<priority_props> {
public:
    void awakened(qf::context* ctx, priority_props& props) noexcept override {
        // Finds the first fiber of strictly lower priority and goes in before it. With 9, 5, 1
        // queued, another 5 lands between the old 5 and the 1; a comparison that also accepted
        // equals would put it ahead of the old one.
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](qf::context* c) {
            return properties(c).priority < props.priority;
        });
        queue_.insert(it, ctx);
    }
    qf::context* pick_next() noexcept override {
        if (queue_.empty())
            return nullptr;
        qf::context* ctx = queue_.front();
        queue_.erase(queue_.begin());
        return ctx;
    }
    bool has_ready_fibers() const noexcept override { return !queue_.empty(); }
    // Returns at once, so a thread with nothing ready keeps asking instead of sleeping. That is
    // why notify has nobody to wake and can be empty.
    void suspend_until(time_point const&) override {}
    void notify() override {}
    void property_change(qf::context*, priority_props&) noexcept override { ++changes; }

    // Static, so the case can still read it when the thread that used the algorithm has ended.
    static inline int changes = 0;

private:
    std::vector<qf::context*> queue_;
};

} // namespace

QUILL_AUTO_TEST_SUITE(algorithms)

QUILL_AUTO_TEST_CASE(properties_aware_algorithm_orders_fibers) {
    std::string order;
    std::thread worker([&order] {
        qf::use_scheduling_algorithm<priority_scheduler>();
        qf::mutex m;
        qf::condition_variable cv;
        int waiting = 0;
        bool go = false;
        std::vector<qf::fiber> fibers;
        for (auto [name, prio] : {std::pair{'l', 1}, {'h', 9}, {'m', 5}})
            fibers.emplace_back([&, name = name, prio = prio] {
                // Set by the fiber itself while it runs, before it waits, so the priority is in
                // place when the fiber is next put into the queue.
                qf::this_fiber::properties<priority_props>().set_priority(prio);
                std::unique_lock<qf::mutex> lk(m);
                ++waiting;
                // Wakes the main fiber to look at the count. Fibers already waiting for `go` may
                // wake too, find it false and wait again.
                cv.notify_all();
                cv.wait(lk, [&] { return go; });
                order += name;
            });
        {
            std::unique_lock<qf::mutex> lk(m);
            // The main fiber holds the mutex with a count of three, so each fiber has set its
            // priority and released the mutex in its wait. Letting them go sooner would test the
            // order of creation instead.
            cv.wait(lk, [&] { return waiting == 3; });
            go = true;
            cv.notify_all(); // they become ready in queue order, sorted by priority
        }
        for (auto& f : fibers)
            f.join();
    });
    worker.join();
    // Created as l, h, m with priorities 1, 9 and 5, they run as h, m, l.
    QUILL_CHECK_EQUAL(order, std::string("hml"));
    // Changes were made while running, not while in a ready queue.
    QUILL_CHECK_EQUAL(priority_scheduler::changes, 0);
}

QUILL_AUTO_TEST_CASE(set_algo_keeps_ready_fibers_in_order) {
    std::string order;
    std::vector<qf::fiber> fibers;
    for (char name : std::string("pqr"))
        fibers.emplace_back([&order, name] { order += name; });
    // The three fibers are still waiting for their first turn in the old algorithm. The new one
    // has to take them over, none lost and none moved.
    qf::use_scheduling_algorithm<qf::algo::round_robin>();
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(order, std::string("pqr"));
}

QUILL_AUTO_TEST_CASE(thread_exit_runs_remaining_fibers) {
    int done = 0;
    std::thread t([&done] {
        // The thread's function returns while all four still sleep. They refer to `done` in the
        // case's own frame, which the join below keeps alive until they have counted.
        for (int i = 0; i < 4; ++i)
            qf::fiber([&done] {
                qf::this_fiber::sleep_for(5ms);
                ++done;
            }).detach();
    });
    t.join();
    QUILL_CHECK_EQUAL(done, 4);
    // A thread that asks for its active context but starts no fiber: its end has nothing to wait
    // for and must not hang.
    std::thread idle([] { qf::context::active(); });
    idle.join();
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_CASE(sleep_tree_orders_like_a_multiset) {
    struct node {
        qf::detail::tree_hook hook;
        int key;
        int seq;
    };
    // The casts from hook to node below rest on the hook being the first member.
    static_assert(offsetof(node, hook) == 0);
    // Compares keys alone. Equal keys are equal to the tree, so it is up to insert to keep them in
    // order of arrival; seq is there to check that.
    auto before = [](qf::detail::tree_hook const* a, qf::detail::tree_hook const* b) noexcept {
        return reinterpret_cast<node const*>(a)->key < reinterpret_cast<node const*>(b)->key;
    };
    // A fixed seed, so a failure can be repeated.
    std::minstd_rand rng(42);
    // Sized once and not changed after that: the tree links the nodes by address, and a vector
    // that grew would move them.
    std::vector<node> nodes(2000);
    qf::detail::ordered_tree tree;
    // Pairs compare by key and then by arrival, which is the order the tree has to produce without
    // being told the arrival.
    std::multiset<std::pair<int, int>> model;
    for (int i = 0; i < 2000; ++i) {
        // 2000 nodes share 50 keys, so there are many equal ones.
        nodes[i].key = static_cast<int>(rng() % 50);
        nodes[i].seq = i;
        tree.insert(&nodes[i].hook, before);
        model.insert({nodes[i].key, i});
        if (i % 3 == 0) { // erase one at random from the middle
            int victim = static_cast<int>(rng() % (i + 1));
            // The draw covers every node inserted so far, including ones erased earlier, which
            // must not be erased twice.
            if (nodes[victim].hook.is_linked()) {
                qf::detail::ordered_tree::erase(&nodes[victim].hook);
                model.erase({nodes[victim].key, victim});
                QUILL_CHECK(!nodes[victim].hook.is_linked());
            }
        }
    }
    // Popping the least node each time yields the (key, arrival) order.
    for (auto const& [key, seq] : model) {
        auto* first = reinterpret_cast<node*>(tree.first());
        QUILL_CHECK(first != nullptr);
        if (!first)
            return;
        QUILL_CHECK_EQUAL(first->key, key);
        QUILL_CHECK_EQUAL(first->seq, seq);
        qf::detail::ordered_tree::erase(&first->hook);
    }
    QUILL_CHECK(tree.empty());
}

// The ready queue's combined operations do what the pops and pushes they
// stand for would do (a deque is the model), queue lengths 1 to 4 included.
QUILL_AUTO_TEST_CASE(ready_fifo_combined_operations_match_pops_and_pushes) {
    // The hook comes first here as well, because owner() below turns a hook's address straight
    // into a node's.
    struct node {
        qf::detail::list_hook hook;
        int id;
    };
    struct traits {
        static qf::detail::list_hook* hook(node* n) noexcept { return &n->hook; }
        static node* owner(qf::detail::list_hook* h) noexcept { return reinterpret_cast<node*>(h); }
    };
    std::minstd_rand rng(7);
    std::vector<node> nodes(8);
    for (int i = 0; i < 8; ++i)
        nodes[i].id = i;
    qf::detail::intrusive_fifo<node, traits> fifo;
    std::deque<node*> model;
    // Every node is either in the queue or in this list, and each operation moves nodes between
    // the two in step with the model.
    std::vector<node*> outside;
    for (auto& n : nodes)
        outside.push_back(&n);
    for (int step = 0; step < 4000; ++step) {
        // An operation whose conditions do not hold is skipped; the checks at the end of the round
        // still run.
        unsigned const op = rng() % 4;
        if (op == 0 && !outside.empty()) {
            node* n = outside.back();
            outside.pop_back();
            fifo.push_back(n);
            model.push_back(n);
        } else if (op == 1 && !model.empty()) {
            QUILL_CHECK(fifo.pop_front() == model.front());
            outside.push_back(model.front());
            model.pop_front();
        } else if (op == 2 && !model.empty() && !outside.empty()) {
            node* n = outside.back();
            outside.pop_back();
            // Stands for one pop and one push: with a, b queued, it returns a and leaves b, n.
            // With a alone, n is left as the whole queue.
            QUILL_CHECK(fifo.replace_front(n) == model.front());
            outside.push_back(model.front());
            model.pop_front();
            model.push_back(n);
        } else if (op == 3 && !model.empty() && !outside.empty()) {
            // Stands for pop, push n, pop, push the first one back. With a, b, c queued, a comes
            // off, n goes on, b is taken and a goes to the end, which leaves c, n, a.
            node* n = outside.back();
            node* first = model.front();
            model.pop_front();
            model.push_back(n);
            node* second = model.front();
            model.pop_front();
            model.push_back(first);
            node* const taken = fifo.pass_front(n);
            QUILL_CHECK(taken == second);
            // With a single node a queued, n is pushed and taken right away and a is queued again.
            // Here n was never really in the queue, so it stays in the outside list.
            if (second != n) { // `n` queued, `second` taken
                outside.pop_back();
                outside.push_back(second);
            }
        }
        // The two ends can go wrong separately from the links, so the front is compared after each
        // step and the hooks of all eight nodes are looked at besides.
        QUILL_CHECK(fifo.front() == (model.empty() ? nullptr : model.front()));
        for (node* n : outside)
            QUILL_CHECK(!n->hook.is_linked());
        for (node* n : model)
            QUILL_CHECK(n->hook.is_linked());
    }
    // Emptying the queue compares its whole order with the model, not just the front.
    for (node* n : model)
        QUILL_CHECK(fifo.pop_front() == n);
    QUILL_CHECK(fifo.empty());
}

QUILL_AUTO_TEST_CASE(future_category_texts) {
    auto const& cat = qf::future_category();
    QUILL_CHECK_EQUAL(std::string(cat.name()), std::string("fiber-future"));
    struct row {
        int value;
        char const* message;
    };
    // The last two rows hold values outside the known ones. They share one fallback text, which
    // ends with a line break.
    for (row const& r :
         {row{1, "The associated promise has been destructed prior to the associated state "
                 "becoming ready."},
          row{2, "The future has already been retrieved from the promise or packaged_task."},
          row{3, "The state of the promise has already been set."},
          row{4, "Operation not permitted on an object without an associated state."},
          row{7, "unspecified future_errc value\n"}, row{0, "unspecified future_errc value\n"}}) {
        QUILL_TEST_INFO("future_errc value " << r.value);
        QUILL_CHECK_EQUAL(cat.message(r.value), std::string(r.message));
    }
    // The enumerator turns into an error_code by itself, and the comparisons show that it keeps
    // its value and category.
    std::error_code const code = qf::future_errc::no_state;
    QUILL_TEST(code == qf::future_errc::no_state);
    QUILL_CHECK(code != qf::future_errc::broken_promise);
    // A value is not translated to a generic condition: it stays in this category, unknown ones
    // such as 9 included.
    QUILL_CHECK(cat.default_error_condition(9).category() == cat);
}

QUILL_AUTO_TEST_CASE(no_allocation_on_yield_wake_up_or_uncontended_lock) {
    qf::mutex m;
    qf::condition_variable cv;
    bool go = false;
    qf::fiber waiter([&] {
        // Two rounds: the first wake-up is the one that is measured, the second lets the fiber end
        // after the measurement.
        for (int i = 0; i < 2; ++i) {
            std::unique_lock<qf::mutex> lk(m);
            cv.wait(lk, [&] { return go; });
            go = false;
        }
    });
    qf::this_fiber::yield(); // the waiter is blocked
    // Taken after the fiber was created and has run up to its wait, so what its creation and start
    // allocate is not counted.
    std::size_t const before = quill_test::allocations();
    for (int i = 0; i < 100; ++i)
        qf::this_fiber::yield();
    for (int i = 0; i < 100; ++i) {
        // The waiter gave the mutex up in its wait and no one else wants it, so this is the path
        // without contention.
        m.lock();
        m.unlock();
    }
    {
        std::lock_guard<qf::mutex> lk(m);
        go = true;
    }
    cv.notify_one(); // a wake-up
    // Gives the waiter its turn inside the measured stretch: it takes the mutex again, clears the
    // flag and waits a second time, none of which may allocate.
    qf::this_fiber::yield();
    QUILL_CHECK_EQUAL(quill_test::allocations() - before, 0u);
#if !defined(_WIN32)
    // The counter does see the library's allocations (fiber-specific storage
    // allocates its map node).
    int key = 0;
    // A zero above would mean nothing if the counter missed the library's allocations, so one that
    // must happen is made on purpose.
    std::size_t const control = quill_test::allocations();
    qf::context::active()->set_fss_data(&key, nullptr, &key, false);
    QUILL_CHECK(quill_test::allocations() > control);
    // Takes the entry out again, since its key and its data are the address of a local.
    qf::context::active()->set_fss_data(&key, nullptr, nullptr, false);
#endif
    {
        std::lock_guard<qf::mutex> lk(m);
        // The second round for the waiter. Without it the fiber would wait for good and the join
        // below would not return.
        go = true;
    }
    cv.notify_one();
    waiter.join();
}
