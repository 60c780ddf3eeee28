// Ends the process in the way its argument names while fibers are alive, and
// says what ran. Run by approval tests: the process must end at once with the
// run-time's own status and message, no sleeping fiber may run on the way
// out, and at exit() the main thread's detached fibers end before the atexit
// handlers and the static destructors.
#include <quill/fiber.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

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
