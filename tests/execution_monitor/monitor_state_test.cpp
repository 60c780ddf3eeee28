// What a monitored call leaves behind: the caller's handlers, signal mask,
// alternate stack and floating-point traps as they were, whether the call
// returned, threw or faulted; and a monitor that still captures afterwards.
#include "minitest.hpp"

#include <quill/test/execution_monitor.hpp>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>

#if defined(_WIN32)
#include <float.h>
#include <stdlib.h>
#else
#include <cfenv>
#include <csetjmp>
#include <csignal>
#endif

namespace {

// Through a pointer the compiler cannot see is null (a visible one may be
// compiled into a trap instruction instead of the write).
[[gnu::no_sanitize_undefined, gnu::noinline]] int write_null() {
    // Both levels are volatile: the pointer must be read back at run time, and the write through
    // it may not be left out.
    int volatile* volatile null = nullptr;
    *null = 1;
    return 0;
}

int divide_by_zero() {
    double volatile zero = 0.0;
    // Without a trap this is infinity and the function returns 1, so code_of would see a normal
    // return.
    double volatile quotient = 1.0 / zero;
    return quotient > 0 ? 1 : 0;
}

[[gnu::noinline]] int recurse(int depth) {
    char volatile frame[512];
    frame[0] = static_cast<char>(depth);
    // Read back from a volatile, the depth might be negative as far as the compiler knows, so it
    // cannot treat the recursion as endless.
    int volatile opaque_depth = depth;
    if (opaque_depth < 0)
        return 0;
    // The addition after the call rules out a tail call, so each level keeps its frame of at least
    // 512 bytes.
    return recurse(depth + 1) + frame[0];
}

int overflow_stack() {
    return recurse(0);
}

int throw_runtime_error() {
    throw std::runtime_error("x");
}

// Gives 0 when the body returns normally and drops the body's own result, so 0 means that nothing
// was captured.
int code_of(quill::execution_monitor& monitor, quill::function<int()> const& body) {
    try {
        monitor.execute(body);
    } catch (quill::execution_exception const& e) {
        return static_cast<int>(e.failure());
    }
    return 0;
}

// Runs each kind of way out of a monitored call.
void run_every_way_out(quill::execution_monitor& monitor) {
    // All four calls use the same monitor, so each one also shows that the way out before it left
    // the monitor usable.
    MINITEST_CHECK_EQUAL(monitor.execute([] { return 3; }), 3);
    MINITEST_CHECK_EQUAL(code_of(monitor, &throw_runtime_error), 205);
    MINITEST_CHECK_EQUAL(code_of(monitor, &write_null), 225);
    // Needs zero_divide in the monitor's detect_fp_exceptions. Otherwise the division gives
    // infinity and the code is 0 instead of 210.
    MINITEST_CHECK_EQUAL(code_of(monitor, &divide_by_zero), 210);
}

#if defined(_WIN32)

struct caller_state {
    unsigned control_word = 0;
    _invalid_parameter_handler invalid_parameter = nullptr;

    static caller_state now() {
        caller_state s;
        // A mask of 0 changes nothing and only reads the control word.
        _controlfp_s(&s.control_word, 0, 0);
        s.invalid_parameter = _get_invalid_parameter_handler();
        return s;
    }
    bool operator==(caller_state const& o) const {
        // Only the exception mask bits count here. The rounding and precision bits are left out of
        // the comparison.
        return (control_word & _MCW_EM) == (o.control_word & _MCW_EM) &&
               invalid_parameter == o.invalid_parameter;
    }
};

// Serves as a recognizable address to compare, so it needs no body.
void __cdecl callers_handler(wchar_t const*, wchar_t const*, wchar_t const*, unsigned,
                             std::uintptr_t) {}

void set_up_caller_state() {
    _set_invalid_parameter_handler(&callers_handler);
    quill::fpe::enable(quill::fpe::invalid_operation);
}

#else

// The position in this list is also the index into caller_state::actions, so a signal added here
// needs a larger array and longer loops there.
constexpr int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
// The C library adds its signal-return trampoline (SA_RESTORER) to every
// action it installs, also when putting back a default one.
constexpr int restorer_flag = 0x04000000;

void callers_handler(int, siginfo_t*, void*) {}

struct caller_state {
    struct sigaction actions[6];
    sigset_t mask;
    stack_t alt_stack;
    int traps;

    static caller_state now() {
        caller_state s;
        // With no new action, sigaction only reports the current one. The mask and the alternate
        // stack are read the same way, so taking a snapshot changes nothing.
        for (int i = 0; i < 6; ++i)
            sigaction(signals[i], nullptr, &s.actions[i]);
        sigprocmask(SIG_BLOCK, nullptr, &s.mask);
        sigaltstack(nullptr, &s.alt_stack);
        s.traps = fegetexcept();
        return s;
    }
    bool operator==(caller_state const& o) const {
        for (int i = 0; i < 6; ++i) {
            // Compared by member, because a struct sigaction may hold padding, and its flags may
            // differ by the restorer bit alone.
            if (actions[i].sa_sigaction != o.actions[i].sa_sigaction ||
                (actions[i].sa_flags & ~restorer_flag) != (o.actions[i].sa_flags & ~restorer_flag))
                return false;
        }
        // A sigset_t is opaque and has to be asked signal by signal. 1 to 31 are the standard
        // signals.
        for (int sig = 1; sig < 32; ++sig)
            if (sigismember(&mask, sig) != sigismember(&o.mask, sig))
                return false;
        return alt_stack.ss_sp == o.alt_stack.ss_sp && alt_stack.ss_flags == o.alt_stack.ss_flags &&
               traps == o.traps;
    }
};

// Chooses settings that differ from the defaults: a handler for SIGILL, SIGUSR1 blocked and the
// invalid-operation trap on. With defaults, a monitor that merely reset everything would pass
// unnoticed.
void set_up_caller_state() {
    struct sigaction action = {};
    action.sa_sigaction = &callers_handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGILL, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    feenableexcept(FE_INVALID);
}

#endif

} // namespace

MINITEST_CASE(every_way_out_restores_the_callers_state) {
    // Must come before the snapshot, which is meant to hold these settings.
    set_up_caller_state();
    caller_state const before = caller_state::now();
    quill::execution_monitor monitor;
    monitor.detect_fp_exceptions = quill::fpe::zero_divide;
    run_every_way_out(monitor);
    MINITEST_CHECK(caller_state::now() == before);
    // Turns off the trap enabled by set_up_caller_state, so that later cases do not start with it.
    quill::fpe::disable(quill::fpe::all_traps);
}

// The SSE and x87 control words (rounding, precision, flush-to-zero,
// denormals-are-zero, trap masks), without the exception flags.
struct fp_controls {
    std::uint32_t mxcsr = 0;
    std::uint16_t x87 = 0;

    static fp_controls now() {
        fp_controls c;
        __asm__ __volatile__("stmxcsr %0\n\tfnstcw %1" : "=m"(c.mxcsr), "=m"(c.x87));
        // The low six bits are exception flags that ordinary arithmetic sets and leaves set.
        // Comparing them would report differences that are no change of the controls.
        c.mxcsr &= ~0x3Fu;
        return c;
    }
    void set() const {
        // Pending x87 exceptions are cleared before the new control word is loaded. If it unmasked
        // one of them, the next x87 instruction would fault.
        __asm__ __volatile__("ldmxcsr %0\n\tfnclex\n\tfldcw %1" : : "m"(mxcsr), "m"(x87));
    }
    bool operator==(fp_controls const& o) const { return mxcsr == o.mxcsr && x87 == o.x87; }
};

MINITEST_CASE(every_way_out_restores_the_floating_point_controls) {
    fp_controls const original = fp_controls::now();
    // Toward zero, flush-to-zero and denormals-are-zero; x87 toward zero at
    // extended precision; every trap masked.
    fp_controls chosen;
    // All six exceptions masked (0x1F80), rounding toward zero (0x6000), flush-to-zero (0x8000)
    // and denormals-are-zero (0x40) add up to 0xFFC0.
    chosen.mxcsr = 0x1F80u | 0x6000u | 0x8000u | 0x40u;
    // 0x0C00 rounds toward zero, 0x0300 selects extended precision and 0x3F masks the six
    // exceptions. The remaining 0x40 is a reserved bit that reads back as 1, so the comparison
    // needs it set.
    chosen.x87 = 0x0F7F;
    chosen.set();
    quill::execution_monitor monitor;
    monitor.detect_fp_exceptions = quill::fpe::zero_divide;
    run_every_way_out(monitor);
    fp_controls const after = fp_controls::now();
    // Put back before the checks, so that they and the later cases run with ordinary arithmetic.
    original.set();
    MINITEST_CHECK_EQUAL(after.mxcsr, chosen.mxcsr);
    MINITEST_CHECK_EQUAL(after.x87, chosen.x87);
}

// Steps of two or three threads, taken in order.
class steps {
public:
    void reach(int step) { m_reached.store(step); }
    void wait_for(int step) const {
        // Tests for "less than", so a thread that arrives late still passes when the order has
        // already moved on to a later step.
        while (m_reached.load() < step)
            std::this_thread::yield();
    }

private:
    std::atomic<int> m_reached{0};
};

// The steps force one overlap: a enters its call (1), b enters its own (2), a returns (3), and
// only then b faults. When a leaves, it must not take away the handlers b still needs. Once both
// are done, the caller's state must be back.
MINITEST_CASE(a_fault_is_captured_after_another_threads_call_returned) {
    caller_state const before = caller_state::now();
    steps order;
    int a_result = 0;
    int b_code = 0;
    std::thread a([&] {
        quill::execution_monitor monitor;
        a_result = monitor.execute([&] {
            order.reach(1);
            order.wait_for(2);
            return 4;
        });
        // Outside the monitored call, so that whatever a restores on its way out is done before b
        // goes on to its fault.
        order.reach(3);
    });
    std::thread b([&] {
        quill::execution_monitor monitor;
        order.wait_for(1);
        b_code = code_of(monitor, [&] {
            order.reach(2);
            order.wait_for(3);
            return write_null();
        });
    });
    a.join();
    b.join();
    MINITEST_CHECK_EQUAL(a_result, 4);
    MINITEST_CHECK_EQUAL(b_code, 225);
    MINITEST_CHECK(caller_state::now() == before);
}

#if !defined(_WIN32)

// A signal handler receives no argument of the caller's choosing, so the jump target has to be
// global. It is valid only while the frame that holds the buffer is alive.
sigjmp_buf* escape_from_fault = nullptr;
std::atomic<int> faults_seen_by_caller{0};

void callers_fault_handler(int, siginfo_t*, void*) {
    ++faults_seen_by_caller;
    // Returning instead would repeat the faulting write and raise the signal again.
    siglongjmp(*escape_from_fault, 1);
}

MINITEST_CASE(a_fault_outside_monitored_calls_goes_to_the_previous_handler) {
    struct sigaction action = {};
    action.sa_sigaction = &callers_fault_handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    struct sigaction saved = {};
    // Installed before the monitored call begins, which makes it the previous handler that the
    // monitor finds.
    sigaction(SIGSEGV, &action, &saved);
    steps order;
    std::thread monitored([&] {
        quill::execution_monitor monitor;
        monitor.execute([&] {
            order.reach(1);
            // Keeps the monitored call open while the other thread faults. The fault belongs to no
            // monitored call and has to be passed on.
            order.wait_for(2);
            return 0;
        });
    });
    std::thread unmonitored([&] {
        order.wait_for(1);
        sigjmp_buf escape;
        escape_from_fault = &escape;
        // The first return is 0 and leads to the write. The jump comes back here with 1 and skips
        // it. The second argument saves the signal mask, as the jump leaves a handler in which
        // SIGSEGV is blocked.
        if (sigsetjmp(escape, 1) == 0)
            write_null();
        order.reach(2);
    });
    monitored.join();
    unmonitored.join();
    MINITEST_CHECK_EQUAL(faults_seen_by_caller.load(), 1);
    sigaction(SIGSEGV, &saved, nullptr);
}

#endif

MINITEST_CASE(a_monitor_captures_again_after_a_fault) {
    quill::execution_monitor monitor;
    MINITEST_CHECK_EQUAL(code_of(monitor, &write_null), 225);
    MINITEST_CHECK_EQUAL(code_of(monitor, &write_null), 225);
    MINITEST_CHECK_EQUAL(monitor.execute([] { return 9; }), 9);
}

// The first overflow uses up what makes the next one detectable, such as the guard page on
// Windows, so it has to be made ready again after the capture.
MINITEST_CASE(a_second_stack_overflow_is_captured_too) {
    quill::execution_monitor monitor;
    MINITEST_CHECK_EQUAL(code_of(monitor, &overflow_stack), 225);
    MINITEST_CHECK_EQUAL(code_of(monitor, &overflow_stack), 225);
}

MINITEST_CASE(a_nested_monitor_captures_its_own_fault) {
    quill::execution_monitor outer;
    quill::execution_monitor inner;
    // The inner monitor turns the fault into 225, and adding 1 gives 226. Had the outer one
    // captured it, execute would have thrown and there would be no result.
    int const result = outer.execute([&inner] { return code_of(inner, &write_null) + 1; });
    MINITEST_CHECK_EQUAL(result, 226);
    MINITEST_CHECK_EQUAL(code_of(outer, &write_null), 225);
}

// Starting from none, the set goes to zero_divide with overflow, then to zero_divide alone, then
// to none. Each call reports the set from before its own change, so the last one gives 0.
MINITEST_CASE(fpe_enable_and_disable_report_the_previous_set) {
    quill::fpe::disable(quill::fpe::all_traps);
    MINITEST_CHECK_EQUAL(quill::fpe::enable(quill::fpe::zero_divide | quill::fpe::overflow), 0u);
    MINITEST_CHECK_EQUAL(quill::fpe::disable(quill::fpe::overflow),
                         unsigned(quill::fpe::zero_divide | quill::fpe::overflow));
    MINITEST_CHECK_EQUAL(quill::fpe::disable(quill::fpe::all_traps),
                         unsigned(quill::fpe::zero_divide));
    MINITEST_CHECK_EQUAL(quill::fpe::disable(quill::fpe::all_traps), 0u);
}

MINITEST_MAIN()
