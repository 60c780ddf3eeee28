// Faults of code that runs fibers under an execution_monitor, one case per
// process (named on the command line). A fault is captured only when it is
// raised on the stack the monitored call runs on; a fault on the stack of a
// fiber that the call switched to is left to the platform, which ends the
// process.
#include <quill/fiber/fiber.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/test/execution_monitor.hpp>

#include <cstdio>

#include "one_case_per_process.hpp"

namespace {

template <class T>
T opaque(T value) {
    T volatile copy = value;
    return copy;
}

[[gnu::no_sanitize_undefined, gnu::noinline]] int write_null() {
    *opaque(static_cast<int volatile*>(nullptr)) = 1;
    return 0;
}

// Two fibers that take turns, so that the thread's fibers are in use.
int take_turns() {
    int turns = 0;
    quill::fibers::fiber a([&turns] {
        for (int i = 0; i < 3; ++i, ++turns)
            quill::fibers::this_fiber::yield();
    });
    quill::fibers::fiber b([&turns] {
        for (int i = 0; i < 3; ++i, ++turns)
            quill::fibers::this_fiber::yield();
    });
    a.join();
    b.join();
    return turns;
}

// The fault on the monitored call's own stack, between uses of fibers:
// captured, and the fibers work afterwards.
int fault_between_fibers() {
    take_turns();
    return write_null();
}

// The fault on a fiber's stack: not the call's to capture.
int fault_in_a_fiber() {
    quill::fibers::fiber f([] { write_null(); });
    f.join();
    return 0;
}

// A monitored call made inside a fiber captures a fault on that fiber's stack.
int monitor_inside_a_fiber() {
    int code = 0;
    quill::fibers::fiber f([&code] {
        quill::execution_monitor inner;
        try {
            inner.execute(&write_null);
        } catch (quill::execution_exception const& e) {
            code = static_cast<int>(e.failure());
        }
        quill::fibers::this_fiber::yield();
    });
    f.join();
    return code;
}

struct fiber_case {
    char const* name;
    int (*body)();
};

fiber_case const cases[] = {
    {"fault_between_fibers", &fault_between_fibers},
    {"monitor_inside_a_fiber", &monitor_inside_a_fiber},
    {"fault_in_a_fiber_uncaught", &fault_in_a_fiber},
};

} // namespace

int main(int argc, char** argv) {
    fiber_case const* c = named_case(argc, argv, cases);
    if (!c)
        return 2;
    quill::execution_monitor monitor;
    try {
        std::printf("result: %d\n", monitor.execute(c->body));
    } catch (quill::execution_exception const& e) {
        std::printf("execution_exception %d: ", static_cast<int>(e.failure()));
        std::fwrite(e.message().begin(), 1, e.message().size(), stdout);
        std::printf("\n");
    }
    // The thread's fibers still work.
    std::printf("fibers afterwards: %d turns\n", take_turns());
    return 0;
}
