// Runs one case of the table below under an execution_monitor and prints what
// came back: the result, or the execution_exception with its code, text and
// location. The case is named on the command line.
#include <quill/exception.hpp>
#include <quill/function.hpp>
#include <quill/test/execution_monitor.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

// The case named on the command line, one per process; the platform's
// headers (<windows.h>) come with it.
#include "one_case_per_process.hpp"

namespace {

// The faults below are the point: the undefined-behaviour sanitizer must let
// the processor raise them.
#define FAULTING [[gnu::no_sanitize_undefined, gnu::noinline]]

// Keeps the compiler from seeing through the faults.
template <class T>
T opaque(T value) {
    // A volatile object has to be stored and read back, so the compiler cannot assume that the
    // value is still the constant passed in and fold or drop the faulting operation.
    T volatile copy = value;
    return copy;
}

// Needs no definition: it only makes this error_info a type of its own.
struct tag_answer;
using errinfo_answer = quill::error_info<tag_answer, int>;

// Unrelated to std::exception, so a handler for the standard types does not match it. The
// translator cases depend on that.
struct my_error {
    int value;
};

int throw_c_string() {
    throw "abc";
}
int throw_null_c_string() {
    // Has the same type as the text above, so whoever catches it must test the pointer before
    // reading characters.
    throw static_cast<char const*>(nullptr);
}
int throw_std_string() {
    throw std::string("abc");
}
int throw_long_string() {
    // Long enough to show whether the text is shortened: print_failure prints the character count
    // ahead of the text.
    throw std::string(5000, 'x');
}
int throw_with_origin() {
    // The function, file and line given here are what the report can show as the location. The
    // next function throws the same kind of wrapper without them.
    quill::wrapexcept<std::runtime_error> const e(std::runtime_error("with origin"),
                                                  QUILL_CURRENT_FUNCTION, __FILE__, __LINE__);
    throw e << errinfo_answer(42);
}
int throw_without_origin() {
    throw quill::wrapexcept<std::logic_error>(std::logic_error("without origin"));
}
int throw_empty_function() {
    // The call through the empty function is what throws, so no value is returned.
    return quill::function<int()>()();
}
int throw_bad_alloc() {
    throw std::bad_alloc();
}
int throw_bad_array_new_length() {
    // Derives from std::bad_alloc, so a catch for the base placed first would take this one too.
    throw std::bad_array_new_length();
}
int throw_bad_cast() {
    throw std::bad_cast();
}
int throw_bad_typeid() {
    throw std::bad_typeid();
}
int throw_bad_exception() {
    throw std::bad_exception();
}
int throw_domain_error() {
    // This and the next three types derive from std::logic_error. To be told apart, they must be
    // caught before their base.
    throw std::domain_error("domain");
}
int throw_invalid_argument() {
    throw std::invalid_argument("argument");
}
int throw_length_error() {
    throw std::length_error("length");
}
int throw_out_of_range() {
    throw std::out_of_range("range");
}
int throw_range_error() {
    // This and the next two derive from std::runtime_error, with the same demand on the order of
    // the catches.
    throw std::range_error("range error");
}
int throw_overflow_error() {
    throw std::overflow_error("overflow");
}
int throw_underflow_error() {
    throw std::underflow_error("underflow");
}
int throw_logic_error() {
    throw std::logic_error("logic");
}
int throw_runtime_error() {
    throw std::runtime_error("x");
}
int throw_std_exception() {
    throw std::exception();
}
int throw_system_error() {
    throw quill::system_error(2, "open(\"missing.txt\")");
}
int throw_unknown() {
    // An int carries neither text nor a standard base class, so it stands for any type the monitor
    // does not know.
    throw 42;
}
int throw_aborted() {
    throw quill::execution_aborted();
}
int throw_execution_exception() {
    // The body throws the monitor's own exception type with a made-up location, which makes it
    // visible whether code, text and location come through unchanged.
    throw quill::execution_exception(quill::execution_exception::user_fatal_error, "passed through",
                                     quill::execution_exception::location("origin.cpp", 12, "f"));
}
int throw_my_error() {
    throw my_error{17};
}
int return_seven() {
    return 7;
}
int sleep_then_return_seven() {
    // 50 milliseconds is far beyond the one-millisecond limit, so the timeout case does not depend
    // on exact timing. Without a limit the same body returns 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 7;
}
FAULTING int read_null() {
    return *opaque(static_cast<int volatile*>(nullptr));
}
FAULTING int write_null() {
    *opaque(static_cast<int volatile*>(nullptr)) = 1;
    return 0;
}
FAULTING int read_0x10() {
    // A small address other than zero, so that a reported address can be told from that of a null
    // access.
    return *opaque(reinterpret_cast<int volatile*>(0x10));
}
FAULTING int divide_int_by_zero() {
    // Both operands are opaque. A visible zero divisor would be undefined behaviour that the
    // compiler could resolve without a division.
    return opaque(1) / opaque(0);
}
int divide_double_by_zero() {
    // Untrapped, the quotient is infinity, which exceeds 1e308, and the result is 1. Trapped, the
    // division does not complete and the return is not reached.
    double const quotient = opaque(1.0) / opaque(0.0);
    return quotient > 1e308 ? 1 : 0;
}
int inexact_third() {
    // One third has no exact binary form, so this ordinary division raises the inexact condition.
    // Untrapped, the result is 1.
    double const third = opaque(1.0) / opaque(3.0);
    return third > 0.3 ? 1 : 0;
}
// Recurses until the stack is gone (the opaque depth hides that from the compiler).
[[gnu::noinline]] int recurse(int depth) {
    // Makes each call use at least 512 bytes of stack, and volatile keeps the array from being
    // removed.
    char volatile frame[512];
    frame[0] = static_cast<char>(depth);
    // Not met in practice, as depth counts up from 0. It only gives the recursion an end that the
    // compiler must believe in.
    if (opaque(depth) < 0)
        return 0;
    // Adding after the call keeps it from being a tail call, which could become a loop that uses
    // no stack.
    return recurse(depth + 1) + frame[0];
}
int overflow_stack() {
    return recurse(0);
}
int illegal_instruction() {
    // Does not return, so the function needs no return statement.
    __builtin_trap();
}
int breakpoint() {
    // The processor stops after this one-byte instruction, so a debugger that continues arrives at
    // the return.
    __asm__ __volatile__("int3");
    return 0;
}

// An access violation whose address nobody knows: sent rather than raised by
// an access (on Windows, raised without the record's parameters).
int access_violation_without_address() {
#if defined(_WIN32)
    RaiseException(0xC0000005u, 0, 0, nullptr);
#else
    std::raise(SIGSEGV);
#endif
    return 0;
}

int call_abort() {
    std::abort();
}
#if defined(_WIN32)
// Calls the run-time's invalid-parameter handler the way the run-time does on
// a bad argument. (Wine's msvcrt never calls it itself: its handler cannot be
// replaced there, so the test plays the run-time's part.)
int pass_invalid_parameter() {
    // The handler can be null, and then the case simply gives 0. The arguments imitate a failed
    // check: expression, function, file, line and a reserved zero.
    if (_invalid_parameter_handler const handler = _get_invalid_parameter_handler())
        handler(L"buffer != nullptr", L"_itoa_s", L"itoa.c", 42, 0);
    return 0;
}
#endif

int fpe_toggle() {
    // Both calls return the set as it was before the change. The second value therefore still
    // contains zero_divide, although that call turns it off.
    unsigned const before = quill::fpe::enable(quill::fpe::zero_divide);
    unsigned const enabled = quill::fpe::disable(quill::fpe::zero_divide);
    std::printf("enable returned 0x%x\ndisable returned 0x%x\n", before, enabled);
    return 0;
}

// Pairs a body with a setup, so one body can run under several settings. main calls configure on a
// new monitor before execute.
struct monitor_case {
    char const* name;
    int (*body)();
    void (*configure)(quill::execution_monitor&);
};

// Lets main call configure without testing for null.
void defaults(quill::execution_monitor&) {}
void trap_zero_divide(quill::execution_monitor& m) {
    m.detect_fp_exceptions = quill::fpe::zero_divide;
}
void trap_inexact(quill::execution_monitor& m) {
    m.detect_fp_exceptions = quill::fpe::inexact;
}
// Asks for the floating-point trap while system errors are not to be caught, to show how the two
// settings act together.
void trap_without_system_errors(quill::execution_monitor& m) {
    m.catch_system_errors = false;
    m.detect_fp_exceptions = quill::fpe::zero_divide;
}
void no_system_errors(quill::execution_monitor& m) {
    m.catch_system_errors = false;
}
void no_alt_stack(quill::execution_monitor& m) {
    m.use_alt_stack = false;
}
void one_millisecond(quill::execution_monitor& m) {
    // Counted in microseconds: 1000 is one millisecond.
    m.timeout = 1000;
}
void translate_my_error(quill::execution_monitor& m) {
    // Turns my_error{17} into the int 17. The tag "mine" is what the erasing cases use to find the
    // translator again.
    m.register_exception_translator<my_error>([](my_error const& e) { return e.value; }, "mine");
}
// Builds a chain with "mine" on both sides of "other", so erasing "mine" meets entries at either
// end with one between them. Erasing "absent" then finds no match and must do no harm.
void translate_then_erase(quill::execution_monitor& m) {
    m.register_exception_translator<my_error>([](my_error const& e) { return e.value; }, "mine");
    m.register_exception_translator<std::string>([](std::string const&) { return 5; }, "other");
    m.register_exception_translator<my_error>([](my_error const& e) { return e.value; }, "mine");
    m.erase_exception_translator("mine");
    m.erase_exception_translator("absent");
}
void erase_from_empty_chain(quill::execution_monitor& m) {
    m.erase_exception_translator("mine");
}

// Cases that share a body differ only in their setup: divide_double_by_zero appears trapped,
// untrapped and without system errors. Some entries end the process, which is why a run executes
// just one.
monitor_case const cases[] = {
    {"returns_value", &return_seven, &defaults},
    {"c_string", &throw_c_string, &defaults},
    {"null_c_string", &throw_null_c_string, &defaults},
    {"std_string", &throw_std_string, &defaults},
    {"long_text", &throw_long_string, &defaults},
    {"quill_exception_with_origin", &throw_with_origin, &defaults},
    {"quill_exception_without_origin", &throw_without_origin, &defaults},
    {"empty_function", &throw_empty_function, &defaults},
    {"bad_alloc", &throw_bad_alloc, &defaults},
    {"bad_array_new_length", &throw_bad_array_new_length, &defaults},
    {"bad_cast", &throw_bad_cast, &defaults},
    {"bad_typeid", &throw_bad_typeid, &defaults},
    {"bad_exception", &throw_bad_exception, &defaults},
    {"domain_error", &throw_domain_error, &defaults},
    {"invalid_argument", &throw_invalid_argument, &defaults},
    {"length_error", &throw_length_error, &defaults},
    {"out_of_range", &throw_out_of_range, &defaults},
    {"range_error", &throw_range_error, &defaults},
    {"overflow_error", &throw_overflow_error, &defaults},
    {"underflow_error", &throw_underflow_error, &defaults},
    {"logic_error", &throw_logic_error, &defaults},
    {"runtime_error", &throw_runtime_error, &defaults},
    {"std_exception", &throw_std_exception, &defaults},
    {"system_error", &throw_system_error, &defaults},
    {"unknown_type", &throw_unknown, &defaults},
    {"execution_aborted", &throw_aborted, &defaults},
    {"execution_exception", &throw_execution_exception, &defaults},
    {"null_read", &read_null, &defaults},
    {"null_write", &write_null, &defaults},
    {"read_0x10", &read_0x10, &defaults},
    {"access_violation_without_address", &access_violation_without_address, &defaults},
    {"int_divide_by_zero", &divide_int_by_zero, &defaults},
    {"fp_divide_by_zero_trapped", &divide_double_by_zero, &trap_zero_divide},
    {"fp_divide_by_zero_untrapped", &divide_double_by_zero, &defaults},
    {"fp_trap_without_system_errors", &divide_double_by_zero, &trap_without_system_errors},
    {"fp_inexact_trapped", &inexact_third, &trap_inexact},
    {"illegal_instruction", &illegal_instruction, &defaults},
    {"breakpoint", &breakpoint, &defaults},
    {"stack_overflow", &overflow_stack, &defaults},
    // Windows reports it; POSIX has no stack left to run the handler on.
    {"stack_overflow_without_alt_stack", &overflow_stack, &no_alt_stack},
    {"timeout_exceeded", &sleep_then_return_seven, &one_millisecond},
    {"timeout_none", &sleep_then_return_seven, &defaults},
    {"translator_handles", &throw_my_error, &translate_my_error},
    {"translator_passes_other_types", &throw_runtime_error, &translate_my_error},
    {"translator_erased", &throw_my_error, &translate_then_erase},
    {"erase_from_empty_chain", &return_seven, &erase_from_empty_chain},
    {"fpe_toggle", &fpe_toggle, &defaults},
    {"abort", &call_abort, &defaults},
#if defined(_WIN32)
    {"invalid_parameter", &pass_invalid_parameter, &defaults},
#endif
    // Not captured: the process dies the platform's way.
    {"null_write_uncaught", &write_null, &no_system_errors},
};

void print_failure(quill::execution_exception const& e) {
    auto const& where = e.origin();
    std::printf("execution_exception\ncode: %d\ntext (%zu characters): ",
                static_cast<int>(e.failure()), e.message().size());
    // Written by length, because the text is a range and need not end in a null character.
    std::fwrite(e.message().begin(), 1, e.message().size(), stdout);
    std::printf("\nlocation: ");
    std::fwrite(where.file.begin(), 1, where.file.size(), stdout);
    std::printf("(%zu)\nfunction: ", where.line);
    std::fwrite(where.function.begin(), 1, where.function.size(), stdout);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    // A null result means that the command line picked no case. Exit code 2 keeps that apart from
    // a case that ran.
    monitor_case const* c = named_case(argc, argv, cases);
    if (!c)
        return 2;
    quill::execution_monitor monitor;
    c->configure(monitor);
    try {
        int const result = monitor.execute(c->body);
        std::printf("result: %d\n", result);
    } catch (quill::execution_exception const& e) {
        print_failure(e);
    }
    // A captured failure also ends with 0, as the printed text tells the outcomes apart. Another
    // way of ending means that the fault was not captured.
    return 0;
}
