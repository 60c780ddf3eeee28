// Assertion reporting: every check ends here, as one log entry with a fixed
// wording and one outcome told to the framework.
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/unit_test_log.hpp>

#include "test/framework_state.hpp"
#include "test/log/log_dispatch.hpp"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <ios>
#include <sstream>

namespace quill::test_tools {

namespace tt_detail {

namespace {

using unit_test::log_level;
using unit_test::unit_test_log_t;

struct tool_words {
    char const* prefix;
    char const* suffix;
    log_level level;
};

tool_words words_of(tool_level tl) {
    switch (tl) {
    case tl_warn:
        return {"condition ", " is not satisfied", unit_test::level_warning};
    case tl_check:
        return {"check ", " has failed", unit_test::level_error};
    case tl_require:
        return {"critical check ", " has failed", unit_test::level_fatal_error};
    case tl_pass:
    default:
        return {"check ", " has passed", unit_test::level_success};
    }
}

// Where the assertion text goes: the current log entry, or a string.
struct log_sink {
    void text(cstring s) { log << s; }
    void value(lazy_ostream const* v) {
        if (v)
            log << *v;
    }
    unit_test_log_t& log;
};

struct stream_sink {
    void text(cstring s) { os << s; }
    void value(lazy_ostream const* v) {
        if (v)
            os << *v;
    }
    std::ostream& os;
};

struct comparison_words {
    char const* op;
    char const* negated;
};

comparison_words comparison_of(check_type ct) {
    switch (ct) {
    case ct_equal:
        return {" == ", " != "};
    case ct_not_equal:
        return {" != ", " == "};
    case ct_less:
        return {" < ", " >= "};
    case ct_less_equal:
        return {" <= ", " > "};
    case ct_greater:
        return {" > ", " <= "};
    case ct_greater_equal:
    default:
        return {" >= ", " < "};
    }
}

char const* next_text(va_list& args) {
    return va_arg(args, char const*);
}

lazy_ostream const* next_value(va_list& args) {
    return va_arg(args, lazy_ostream const*);
}

template <class Sink>
void write_message_tail(Sink& sink, assertion_result const& ar) {
    if (!ar.has_empty_message()) {
        sink.text(". ");
        sink.text(ar.message());
    }
}

template <class Sink>
void write_assertion(Sink& sink, assertion_result const& ar, lazy_ostream const& descr,
                     char const* prefix, char const* suffix, bool passed, check_type ct,
                     std::size_t num_args, va_list& args) {
    switch (ct) {
    case ct_predicate:
        sink.text(prefix);
        sink.value(&descr);
        sink.text(suffix);
        write_message_tail(sink, ar);
        break;

    case ct_message:
        if (passed) {
            sink.text(prefix);
            sink.text("'");
            sink.value(&descr);
            sink.text("'");
            sink.text(suffix);
        } else {
            sink.value(&descr);
        }
        write_message_tail(sink, ar);
        break;

    case ct_equal:
    case ct_not_equal:
    case ct_less:
    case ct_less_equal:
    case ct_greater:
    case ct_greater_equal: {
        char const* left_text = next_text(args);
        lazy_ostream const* left = next_value(args);
        char const* right_text = next_text(args);
        lazy_ostream const* right = next_value(args);
        comparison_words const words = comparison_of(ct);
        sink.text(prefix);
        sink.text(left_text);
        sink.text(words.op);
        sink.text(right_text);
        sink.text(suffix);
        if (!passed) {
            sink.text(" [");
            sink.value(left);
            sink.text(words.negated);
            sink.value(right);
            sink.text("]");
        }
        write_message_tail(sink, ar);
        break;
    }

    case ct_close_percent:
    case ct_close_fraction: {
        char const* left_text = next_text(args);
        lazy_ostream const* left = next_value(args);
        char const* right_text = next_text(args);
        lazy_ostream const* right = next_value(args);
        next_text(args); // the tolerance's text is not shown
        lazy_ostream const* tolerance = next_value(args);
        sink.text("difference{");
        sink.text(ar.message());
        sink.text("} between ");
        sink.text(left_text);
        sink.text("{");
        sink.value(left);
        sink.text("} and ");
        sink.text(right_text);
        sink.text("{");
        sink.value(right);
        sink.text(passed ? "} doesn't exceed " : "} exceeds ");
        sink.value(tolerance);
        if (ct == ct_close_percent)
            sink.text("%");
        break;
    }

    case ct_small: {
        char const* text = next_text(args);
        lazy_ostream const* value = next_value(args);
        next_text(args);
        lazy_ostream const* tolerance = next_value(args);
        sink.text("absolute value of ");
        sink.text(text);
        sink.text("{");
        sink.value(value);
        sink.text("}");
        sink.text(passed ? " doesn't exceed " : " exceeds ");
        sink.value(tolerance);
        write_message_tail(sink, ar);
        break;
    }

    case ct_bitwise_equal: {
        char const* left_text = next_text(args);
        char const* right_text = next_text(args);
        sink.text(prefix);
        sink.text(left_text);
        sink.text(" =.= ");
        sink.text(right_text);
        sink.text(suffix);
        write_message_tail(sink, ar);
        break;
    }

    case ct_predicate_with_args: {
        va_list values;
        va_copy(values, args);
        sink.text(prefix);
        sink.value(&descr);
        sink.text("( ");
        for (std::size_t i = 0; i < num_args; ++i) {
            if (i != 0)
                sink.text(", ");
            sink.text(next_text(args));
            next_value(args);
        }
        sink.text(" )");
        sink.text(suffix);
        if (!passed) {
            sink.text(" for ( ");
            for (std::size_t i = 0; i < num_args; ++i) {
                if (i != 0)
                    sink.text(", ");
                next_text(values);
                sink.value(next_value(values));
            }
            sink.text(" )");
        }
        va_end(values);
        write_message_tail(sink, ar);
        break;
    }

    case ct_equal_collections: {
        char const* left_begin = next_text(args);
        char const* left_end = next_text(args);
        char const* right_begin = next_text(args);
        char const* right_end = next_text(args);
        sink.text(prefix);
        sink.text("{ ");
        sink.text(left_begin);
        sink.text(", ");
        sink.text(left_end);
        sink.text(" } == { ");
        sink.text(right_begin);
        sink.text(", ");
        sink.text(right_end);
        sink.text(" }");
        sink.text(suffix);
        write_message_tail(sink, ar);
        break;
    }

    case ct_built_assertion:
        sink.text(prefix);
        sink.value(&descr);
        sink.text(suffix);
        if (!passed) {
            cstring const details = ar.message();
            if (!details.empty())
                sink.text(details);
        }
        break;
    }
}

} // namespace

bool report_assertion(assertion_result const& ar, lazy_ostream const& assertion_descr,
                      cstring file_name, std::size_t line_num, tool_level tl, check_type ct,
                      std::size_t num_args, ...) {
    namespace framework = unit_test::framework;
    framework::impl::framework_state& state = framework::impl::framework_state::instance();

    if (!state.in_progress) {
        framework::test_aborted();
        return false;
    }
    if (!!ar)
        tl = tl_pass;

    tool_words const words = words_of(tl);
    if (tl != tl_pass || !unit_test::log_dispatch::skip_entry(words.level)) {
        unit_test_log_t& log = unit_test_log_t::instance();
        log << unit_test::log::begin(file_name, line_num) << words.level;
        va_list args;
        va_start(args, num_args);
        try {
            log_sink sink{log};
            write_assertion(sink, ar, assertion_descr, words.prefix, words.suffix, tl == tl_pass,
                            ct, num_args, args);
        } catch (...) {
            va_end(args);
            throw;
        }
        va_end(args);
        log << unit_test::log::end();
    }

    auto const tell = [&state](unit_test::assertion_result outcome) {
        state.notify_ascending(
            [outcome](unit_test::test_observer& to) { to.assertion_result(outcome); });
    };
    switch (tl) {
    case tl_pass:
        tell(unit_test::assertion_passed);
        return true;
    case tl_warn:
        tell(unit_test::assertion_warned);
        return false;
    case tl_check:
        tell(unit_test::assertion_failed);
        return false;
    case tl_require:
        tell(unit_test::assertion_failed);
        framework::test_unit_aborted(framework::current_test_unit());
        throw execution_aborted();
    }
    return false;
}

std::string prod_report_format(assertion_result const& ar, lazy_ostream const& assertion_descr,
                               check_type ct, std::size_t num_args, ...) {
    std::ostringstream text;
    stream_sink sink{text};
    va_list args;
    va_start(args, num_args);
    try {
        write_assertion(sink, ar, assertion_descr, "assertion ", " failed", false, ct, num_args,
                        args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return text.str();
}

assertion_result format_assertion_result(cstring expr_val, cstring details) {
    assertion_result res(false);
    bool const starts_new_line = !expr_val.empty() && expr_val[0] == '\n';
    if (!expr_val.empty() && !starts_new_line)
        res.message() << " [" << expr_val << "]";
    if (!details.empty())
        res.message() << (details[0] == '[' ? " " : ": ") << details;
    if (starts_new_line)
        res.message() << "." << expr_val;
    return res;
}

assertion_result equal_impl(char const* left, char const* right) {
    return (left && right) ? std::strcmp(left, right) == 0 : left == right;
}

assertion_result equal_impl(wchar_t const* left, wchar_t const* right) {
    return (left && right) ? std::wcscmp(left, right) == 0 : left == right;
}

bool is_defined_impl(cstring symbol_name, cstring symbol_value) {
    symbol_value.trim_left(2);
    return symbol_name != symbol_value;
}

bool passing_checks_logged() noexcept {
    return unit_test::log_dispatch::entry_matters(unit_test::level_success);
}

context_frame::context_frame(lazy_ostream const& context_descr)
    : m_frame_id(unit_test::framework::add_context(context_descr, true)) {}

context_frame::~context_frame() {
    unit_test::framework::clear_context(m_frame_id);
}

// ---- printing values ----------------------------------------------------

void print_log_value<bool>::operator()(std::ostream& os, bool t) {
    os << std::boolalpha << t;
}

void print_log_value<char>::operator()(std::ostream& os, char t) {
    if (std::isprint(static_cast<unsigned char>(t)))
        os << '\'' << t << '\'';
    else
        os << std::hex << std::showbase << static_cast<int>(t);
}

void print_log_value<unsigned char>::operator()(std::ostream& os, unsigned char t) {
    os << std::hex << std::showbase << static_cast<int>(t);
}

void print_log_value<char const*>::operator()(std::ostream& os, char const* t) {
    if (t)
        os << t;
    else
        os << "null string";
}

void print_log_value<wchar_t const*>::operator()(std::ostream& os, wchar_t const* t) {
    if (t)
        os << static_cast<void const*>(t);
    else
        os << "null w-string";
}

} // namespace tt_detail

} // namespace quill::test_tools
