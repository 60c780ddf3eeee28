// Raising a monitored failure and describing a caught exception.
#ifndef QUILL_SRC_TEST_MONITOR_FAILURE_REPORT_HPP
#define QUILL_SRC_TEST_MONITOR_FAILURE_REPORT_HPP

#include <quill/exception.hpp>
#include <quill/test/execution_monitor.hpp>

#include <exception>
#include <string>

#if defined(__MINGW32__)
#define QUILL_MONITOR_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define QUILL_MONITOR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QUILL_MONITOR_PRINTF(f, a)
#endif

namespace quill::detail {

// Formats the text into the process-wide failure buffer (at most 4095
// characters) and throws an execution_exception pointing at it, located where
// `origin` was thrown (unknown without one). Allocates nothing but the thrown
// object.
[[noreturn]] void raise_failure(execution_exception::failure_code code,
                                quill::exception const* origin, char const* format, ...)
    QUILL_MONITOR_PRINTF(3, 4);

// The diagnostic text of an exception: where it was thrown, its dynamic type,
// its what() text and its attached error information.
std::string describe_exception(quill::exception const* qe, std::exception const* se, bool with_what,
                               bool verbose);

// The readable name of a type.
std::string type_name(std::type_info const& type);

} // namespace quill::detail

#endif
