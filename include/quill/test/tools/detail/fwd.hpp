// The assertion reporting interface the checking macros call.
#ifndef QUILL_TEST_TOOLS_DETAIL_FWD_HPP
#define QUILL_TEST_TOOLS_DETAIL_FWD_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/utils/lazy_ostream.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>

namespace quill {
namespace test_tools {
namespace tt_detail {

using unit_test::lazy_ostream;

// How severe a failure of the check is.
enum tool_level { tl_warn = 0, tl_check = 1, tl_require = 2, tl_pass = 3 };

// The shape of a check, which decides the arguments report_assertion reads.
enum check_type {
    ct_predicate = 0,            // none
    ct_message = 1,              // none
    ct_equal = 2,                // left, right
    ct_not_equal = 3,            // same
    ct_less = 4,                 // same
    ct_less_equal = 5,           // same
    ct_greater = 6,              // same
    ct_greater_equal = 7,        // same
    ct_close_percent = 8,        // left, right, tolerance
    ct_close_fraction = 9,       // same
    ct_small = 10,               // value, tolerance
    ct_bitwise_equal = 11,       // left, right (texts only)
    ct_predicate_with_args = 12, // one per argument
    ct_equal_collections = 13,   // left begin, left end, right begin, right end (texts only)
    ct_built_assertion = 14      // none
};

// One argument of a check: its source text and, where the check shows it, its
// value. The list lives on the caller's stack for the one call.
struct check_arg {
    char const* text;
    lazy_ostream const* value = nullptr;
};
using check_args = std::initializer_list<check_arg>;

// Logs the outcome of one check and tells the framework: the whole work of a
// check, which report_assertion below skips for most passing checks.
QUILL_TEST_DECL bool report_assertion_logged(assertion_result const& ar,
                                             lazy_ostream const& assertion_descr, cstring file_name,
                                             std::size_t line_num, tool_level tl, check_type ct,
                                             check_args args);

// What a passing check has to do while no logger would write it, no context
// waits for the next entry and the results collector is the only observer
// that counts checks: bump the passed count of the unit the framework ran the
// check for. The library sets m_passed to that count on such a pass and
// clears it whenever one of these conditions may change.
struct quiet_pass_state {
    std::uint32_t* m_passed;
    std::uint32_t m_unit;
    std::uint32_t const* m_current_unit;
    bool const* m_in_progress;
};
QUILL_TEST_DECL extern quiet_pass_state quiet_pass;

// Logs the outcome of one check and tells the framework. Returns true when
// the check passed; a failed tl_require check throws execution_aborted.
inline bool report_assertion(assertion_result const& ar, lazy_ostream const& assertion_descr,
                             cstring file_name, std::size_t line_num, tool_level tl, check_type ct,
                             check_args args = {}) {
    quiet_pass_state const& q = quiet_pass;
    if (ar.value() && q.m_passed && *q.m_current_unit == q.m_unit && *q.m_in_progress) {
        ++*q.m_passed;
        return true;
    }
    return report_assertion_logged(ar, assertion_descr, file_name, line_num, tl, ct, args);
}

// The same for a check whose outcome is a plain truth value, the usual one:
// no assertion_result is built (nor destroyed) where the check is written.
QUILL_TEST_DECL bool report_bool_logged(bool passed, lazy_ostream const& assertion_descr,
                                        cstring file_name, std::size_t line_num, tool_level tl,
                                        check_type ct, check_args args);

inline bool report_assertion(bool passed, lazy_ostream const& assertion_descr, cstring file_name,
                             std::size_t line_num, tool_level tl, check_type ct,
                             check_args args = {}) {
    quiet_pass_state const& q = quiet_pass;
    if (passed && q.m_passed && *q.m_current_unit == q.m_unit && *q.m_in_progress) {
        ++*q.m_passed;
        return true;
    }
    return report_bool_logged(passed, assertion_descr, file_name, line_num, tl, ct, args);
}

// The check last begun in the running test case, its place and its text as
// written (QUILL_CHECK_EQUAL(parse(s), 3)): an exception that escapes the
// case is reported with it as the last checkpoint, unless a checkpoint was
// set after it. Each check marks it before its arguments are evaluated, so
// that an exception they throw names their check. All three are literals of
// the check's own macro: a mark stores them and copies nothing.
struct check_site {
    char const* file;
    std::size_t line;
    char const* text;
};
QUILL_TEST_DECL extern check_site last_check;

inline void mark_check(char const* file, std::size_t line, char const* text) noexcept {
    last_check.file = file;
    last_check.line = line;
    last_check.text = text;
}

// The failure text of a check as an assertion would word it.
QUILL_TEST_DECL std::string prod_report_format(assertion_result const& ar,
                                               lazy_ostream const& assertion_descr, check_type ct,
                                               check_args args = {});

// A false result whose message shows the expression's values and details.
QUILL_TEST_DECL assertion_result format_assertion_result(cstring expr_val, cstring details);
// The same for a failed built assertion: `report(expr, os)` writes the
// operands' values. Formatted here, so that no test source compiles a string
// stream for every built assertion it holds.
QUILL_TEST_DECL assertion_result format_built_assertion(void (*report)(void const*, std::ostream&),
                                                        void const* expr,
                                                        assertion_result const& ar);

// C strings: equal contents, or both pointers equal when one is null.
QUILL_TEST_DECL assertion_result equal_impl(char const* left, char const* right);
QUILL_TEST_DECL assertion_result equal_impl(wchar_t const* left, wchar_t const* right);

// `value` is "= " followed by the expansion of the symbol named `symbol_name`.
QUILL_TEST_DECL bool is_defined_impl(cstring symbol_name, cstring symbol_value);

// True when a passing check's entry would be written somewhere; checks that
// compute an explanation of a pass only do so then.
QUILL_TEST_DECL bool passing_checks_logged() noexcept;

// A scoped context text for the assertions inside it.
struct QUILL_TEST_DECL context_frame {
    explicit context_frame(lazy_ostream const& context_descr);
    ~context_frame();
    context_frame(context_frame const&) = delete;
    context_frame& operator=(context_frame const&) = delete;

    explicit operator bool() const noexcept { return true; }

    int m_frame_id;
    int m_exceptions_in_flight; // when the frame was opened
};

// What the messages, checkpoints and context macros do, in the library:
// an entry of level message, the last checkpoint passed (with a text or
// without), and a context for the next assertion only.
QUILL_TEST_DECL void log_message(cstring file, std::size_t line, lazy_ostream const& message);
QUILL_TEST_DECL void set_checkpoint(cstring file, std::size_t line, lazy_ostream const& message);
QUILL_TEST_DECL void set_passpoint(cstring file, std::size_t line);
QUILL_TEST_DECL void add_info(lazy_ostream const& context);

// The address of a chain made in the same full expression.
inline lazy_ostream const* lazy_ptr(lazy_ostream const& chain) noexcept {
    return &chain;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
