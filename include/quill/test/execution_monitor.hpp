// The execution monitor: runs one callable and turns everything that can go
// wrong inside it (C++ exceptions of any type, processor and system faults,
// floating-point traps, invalid-parameter reports of the C run-time, an
// exceeded time limit) into one execution_exception.
#ifndef QUILL_TEST_EXECUTION_MONITOR_HPP
#define QUILL_TEST_EXECUTION_MONITOR_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/detail/execution_aborted.hpp>
#include <quill/test/detail/execution_monitor_detail.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#if defined(_WIN32)
#include <float.h> // the C run-time's _EM_* names of the same bits
#endif

namespace quill {

// One monitored failure: a code, a text and where it came from. A plain value
// that owns nothing; the texts the monitor raises live in one process-wide
// buffer and stay valid until the next failure is raised.
class QUILL_SYMBOL_VISIBLE execution_exception {
public:
    // The kind of failure.
    enum failure_code : std::int32_t {
        no_error = 0,
        user_error = 200,
        uncaught_exception = 205,
        system_failure = 210,
        execution_timeout = 215,
        user_fatal_error = 220,
        system_fatal_error = 225
    };

    // Where a failure came from; "unknown location" when the file is not known.
    struct location {
        location() noexcept : file("unknown location"), line(0), function("") {}
        // A null file name stands for an unknown location, a null function for none.
        location(char const* file_name, std::size_t line_number, char const* function_name) noexcept
            : file(file_name ? file_name : "unknown location"), line(line_number),
              function(function_name ? function_name : "") {}
        // The file name as it is.
        location(cstring file_name, std::size_t line_number, char const* function_name) noexcept
            : file(file_name), line(line_number), function(function_name ? function_name : "") {}

        // The source file, line and function.
        cstring file;
        std::size_t line;
        cstring function;
    };

    // A failure of the given kind; `message` must outlive the exception.
    execution_exception(failure_code code, cstring message, location const& origin) noexcept
        : m_failure(code), m_message(message), m_origin(origin) {}

    // The kind, the text and the origin of the failure.
    failure_code failure() const noexcept { return m_failure; }
    cstring message() const noexcept { return m_message; }
    location const& origin() const noexcept { return m_origin; }

private:
    failure_code m_failure;
    cstring m_message;
    location m_origin;
};

// A failed system call: its error number and the expression that failed.
class QUILL_SYMBOL_VISIBLE system_error {
public:
    QUILL_EXECUTION_MONITOR_DECL explicit system_error(
        char const* failed_expression) noexcept; // takes errno
    // The given error number instead of errno.
    system_error(long error_number, char const* failed_expression) noexcept
        : m_errno(error_number), m_failed_expression(failed_expression) {}

    // The error number and the text of the expression that failed.
    long error_number() const noexcept { return m_errno; }
    char const* failed_expression() const noexcept { return m_failed_expression; }

private:
    long m_errno;
    char const* m_failed_expression;
};

// Runs callables under the monitor, with the settings below.
class QUILL_SYMBOL_VISIBLE execution_monitor {
public:
    QUILL_EXECUTION_MONITOR_DECL execution_monitor();
    QUILL_EXECUTION_MONITOR_DECL ~execution_monitor();
    execution_monitor(execution_monitor const&) = delete;
    execution_monitor& operator=(execution_monitor const&) = delete;

    // Capture processor and system faults and C run-time parameter reports.
    bool catch_system_errors = true;
    // On a captured fault, first try to attach a debugger.
    bool auto_start_dbg = false;
    // Time limit of one call in microseconds; 0 means none.
    std::uint32_t timeout = 0;
    // Run fault handlers on a stack of their own where the platform needs one
    // to report a stack overflow.
    bool use_alt_stack = true;
    // Floating-point traps (fpe:: bits) enabled during the call.
    std::uint32_t detect_fp_exceptions = 0;

    // Runs F; returns its result (or what the outermost translator returned),
    // 0 when it threw execution_aborted. Every failure leaves as an
    // execution_exception.
    QUILL_EXECUTION_MONITOR_DECL int execute(function<int()> const& F);
    // Runs F like execute and drops the result.
    QUILL_EXECUTION_MONITOR_DECL void vexecute(function<void()> const& F);

    // Exceptions of type ExceptionType thrown by later calls go to
    // translator(e) first; the most recent registration is the outermost.
    template <class ExceptionType, class Translator>
    void register_exception_translator(Translator&& translator, cstring tag = cstring()) {
        m_translators =
            std::make_shared<detail::translator_holder<ExceptionType, std::decay_t<Translator>>>(
                std::forward<Translator>(translator), m_translators, tag);
    }
    // Removes every translator registered with this tag.
    QUILL_EXECUTION_MONITOR_DECL void erase_exception_translator(cstring tag);

private:
    int catch_signals(function<int()> const& F);

    detail::translator_holder_base_ptr m_translators;
};

// Floating-point traps of the calling thread, as sets of these bits (the
// values of the Windows C run-time's _EM_* mask bits).
namespace fpe {

// The traps one by one, and all of them.
inline constexpr unsigned inexact = 0x00000001u;
inline constexpr unsigned underflow = 0x00000002u;
inline constexpr unsigned overflow = 0x00000004u;
inline constexpr unsigned zero_divide = 0x00000008u;
inline constexpr unsigned invalid_operation = 0x00000010u;
inline constexpr unsigned denormal = 0x00080000u;
inline constexpr unsigned all_traps = 0x0008001fu;

// Returned instead of a set when the trap state cannot be read or changed.
inline constexpr unsigned invalid_state = 0x80020u;

// Enable or disable the traps of the set; return the set enabled before.
QUILL_EXECUTION_MONITOR_DECL unsigned enable(unsigned mask);
QUILL_EXECUTION_MONITOR_DECL unsigned disable(unsigned mask);

} // namespace fpe

} // namespace quill

#endif
