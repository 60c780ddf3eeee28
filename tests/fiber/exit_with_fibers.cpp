// Ends the process in the way its argument names while fibers are alive, and
// says what ran. Run by approval tests: the process must end at once with the
// run-time's own status and message, no sleeping fiber may run on the way
// out, and at exit() the main thread's detached fibers end before the atexit
// handlers and the static destructors: those that can still run run to their
// end (a sleeper after its sleep), and those blocked for good are unwound.
// A thread that ends while the process goes on waits for its fibers.
#include <quill/fiber.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

namespace qf = quill::fibers;
using namespace std::chrono_literals;

namespace {

void say(char const* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

struct announces_its_end {
    ~announces_its_end() { say("static destructor"); }
} const static_object;

// A detached fiber that must not run again while the process dies.
void start_sleeper() {
    qf::fiber([] {
        qf::this_fiber::sleep_for(3s);
        say("sleeper ran");
    }).detach();
    qf::this_fiber::yield(); // it sleeps now
}

// Runs `end` on a fiber of its own while a sleeper waits.
void in_fiber(void (*end)()) {
    start_sleeper();
    qf::fiber(end).join();
    say("main continues");
}

// Prints as it is destroyed: shows a blocked fiber's stack being unwound.
struct unwinds {
    char const* line;
    ~unwinds() { say(line); }
};

// Fibers that can never run again: one waits on a condition variable nobody
// notifies, one for a mutex the first holds, one joins the first (its
// handle on its stack).
void block_forever() {
    static qf::mutex held;
    static qf::mutex m;
    static qf::condition_variable never;
    static qf::fiber waiter; // moved to the joiner
    waiter = qf::fiber([] {
        unwinds const u{"waiter unwound"};
        std::lock_guard<qf::mutex> hold(held);
        std::unique_lock<qf::mutex> lk(m);
        never.wait(lk, [] { return false; });
    });
    qf::fiber([] {
        unwinds const u{"locker unwound"};
        std::lock_guard<qf::mutex> lk(held);
        say("locker got the mutex");
    }).detach();
    qf::fiber([] {
        unwinds const u{"joiner unwound"};
        qf::fiber other(std::move(waiter));
        other.join();
    }).detach();
    qf::this_fiber::yield(); // all three block now
}

struct exit_case {
    char const* name;
    void (*run)();
};

exit_case const cases[] = {
    {"terminate_in_fiber", [] { in_fiber([] { std::terminate(); }); }},
    {"throw_from_fiber",
     [] { in_fiber([] { throw std::runtime_error("escaped from a fiber"); }); }},
    {"abort_in_fiber", [] { in_fiber([] { std::abort(); }); }},
    {"_Exit_in_fiber", [] { in_fiber([] { std::_Exit(5); }); }},
    {"exit_in_fiber", [] { in_fiber([] { std::exit(7); }); }},
    {"abort_while_a_fiber_sleeps",
     [] {
         start_sleeper();
         std::abort();
     }},
    {"return_with_fibers_blocked_forever", [] { block_forever(); }},
    {"exit_with_fibers_blocked_forever",
     [] {
         block_forever();
         say("main calls exit");
         std::exit(0);
     }},
    {"return_while_a_fiber_sleeps_then_blocks",
     [] {
         block_forever();
         qf::fiber([] {
             unwinds const u{"sleeper unwound"};
             qf::this_fiber::sleep_for(200ms);
             say("sleeper woke");
             static qf::mutex m;
             static qf::condition_variable never;
             std::unique_lock<qf::mutex> lk(m);
             never.wait(lk, [] { return false; });
         }).detach();
     }},
    {"thread_waits_for_a_fiber_woken_from_elsewhere",
     [] {
         static qf::mutex m;
         static qf::condition_variable cv;
         static bool go = false;
         std::thread t([] {
             qf::fiber([] {
                 std::unique_lock<qf::mutex> lk(m);
                 cv.wait(lk, [] { return go; });
                 say("fiber woken by the first thread ends");
             }).detach();
             say("thread ends");
         });
         std::this_thread::sleep_for(100ms);
         {
             std::lock_guard<qf::mutex> lk(m);
             go = true;
         }
         cv.notify_all();
         t.join();
         say("thread joined");
     }},
    {"return_with_a_detached_fiber",
     [] {
         qf::fiber([] {
             qf::this_fiber::sleep_for(20ms);
             say("detached fiber ends");
         }).detach();
     }},
};

} // namespace

int main(int argc, char** argv) {
    std::atexit([] { say("atexit handler"); });
    for (exit_case const& c : cases)
        if (argc == 2 && std::strcmp(argv[1], c.name) == 0) {
            c.run();
            say("main returns");
            return 0;
        }
    std::fprintf(stderr, "usage: exit_with_fibers <case>\n");
    return 2;
}
