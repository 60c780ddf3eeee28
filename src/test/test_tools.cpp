// Assertion reporting: every check ends here, as one log entry with a fixed
// wording and one outcome told to the framework.
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/unit_test_log.hpp>

#include "test/framework_state.hpp"
#include "test/log/log_dispatch.hpp"
#include "test/quiet_pass.hpp"
#include "test/tools/last_check.hpp"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <exception>
#include <ios>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

// Gives the wording and the log level for a tool level; a value outside the enumerators listed
// reads as a pass.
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

// Fits print_guarded's untyped callback: `chain` has to point to a lazy_ostream, since the cast
// cannot check it.
void write_chain(std::ostream& os, void const* chain) {
    (*static_cast<lazy_ostream const*>(chain))(os);
}

// A chain written so that it leaves the stream as it found it, and an
// exception it throws shows in its place.
class guarded_chain final : public lazy_ostream {
public:
    // Holds a reference, so the chain must outlive this object; both sinks below build one just
    // for a single insertion.
    explicit guarded_chain(lazy_ostream const& chain) noexcept
        : lazy_ostream(false), m_chain(chain) {}
    std::ostream& operator()(std::ostream& os) const override {
        return print_guarded(os, &m_chain, &write_chain);
    }

private:
    lazy_ostream const& m_chain;
};

// Where the assertion text goes: the current log entry, or a string.
struct log_sink {
    void text(cstring s) { log << s; }
    // A null value writes nothing, which is how an argument the check did not pass stays out of
    // the text.
    void value(lazy_ostream const* v) {
        if (v)
            log << guarded_chain(*v);
    }
    unit_test_log_t& log;
};

// Has the same two members as log_sink, so write_assertion gives one wording for log entries and
// for plain strings.
struct stream_sink {
    void text(cstring s) { os << s; }
    void value(lazy_ostream const* v) {
        if (v) {
            guarded_chain const chain(*v);
            chain(os);
        }
    }
    std::ostream& os;
};

// The operator as the check states it, and its opposite for showing the values of a failed check:
// 1 and 2 under ct_equal read "1 != 2".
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

// The arguments a check passed, read in order; one it did not pass reads as
// an empty text without a value.
class arg_reader {
public:
    arg_reader(check_arg const* first, check_arg const* last) noexcept
        : m_next(first), m_end(last) {}

    // Stays at the end once there, so write_assertion can ask for an optional argument without
    // counting first.
    check_arg next() noexcept { return m_next != m_end ? *m_next++ : check_arg{nullptr}; }

private:
    check_arg const* m_next;
    check_arg const* m_end;
};

template <class Sink>
void write_message_tail(Sink& sink, assertion_result const& ar) {
    if (!ar.has_empty_message()) {
        sink.text(". ");
        sink.text(ar.message());
    }
}

// Writes the text of one check, its form chosen by `ct`. A failed ct_equal with prefix "check ",
// texts a and b and values 1 and 2 gives "check a == b has failed [1 != 2]"; a passed one stops
// before the bracket. The closeness and smallness forms ignore prefix and suffix, because they
// word the outcome themselves.
template <class Sink>
void write_assertion(Sink& sink, assertion_result const& ar, lazy_ostream const& descr,
                     char const* prefix, char const* suffix, bool passed, check_type ct,
                     check_args passed_args) {
    arg_reader args(passed_args.begin(), passed_args.end());
    switch (ct) {
    case ct_predicate:
        sink.text(prefix);
        sink.value(&descr);
        sink.text(suffix);
        write_message_tail(sink, ar);
        break;

    case ct_message:
        // A passed message check is quoted between the usual words; a failed one shows the user's
        // message alone, without "check" or "has failed".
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
        // Each next() moves the reader on, so these reads must stay separate statements in the
        // order in which the check passes its arguments.
        check_arg const left = args.next();
        check_arg const right = args.next();
        comparison_words const words = comparison_of(ct);
        sink.text(prefix);
        sink.text(left.text);
        sink.text(words.op);
        sink.text(right.text);
        sink.text(suffix);
        if (!passed) {
            sink.text(" [");
            sink.value(left.value);
            sink.text(words.negated);
            sink.value(right.value);
            sink.text("]");
        }
        write_message_tail(sink, ar);
        // The third argument is optional: without it next() yields a null value and nothing is
        // added.
        if (check_arg const message = args.next(); message.value) { // the user's
            sink.text(". ");
            sink.value(message.value);
        }
        break;
    }

    case ct_close_percent:
    case ct_close_fraction: {
        check_arg const left = args.next();
        check_arg const right = args.next();
        check_arg const tolerance = args.next(); // its text is not shown
        sink.text("difference{");
        // Here the result's message is the difference itself, so no message tail follows. With a
        // message of 0.5, ct_close_fraction can read "difference{0.5} between a{1} and b{2}
        // exceeds 0.1".
        sink.text(ar.message());
        sink.text("} between ");
        sink.text(left.text);
        sink.text("{");
        sink.value(left.value);
        sink.text("} and ");
        sink.text(right.text);
        sink.text("{");
        sink.value(right.value);
        sink.text(passed ? "} doesn't exceed " : "} exceeds ");
        sink.value(tolerance.value);
        if (ct == ct_close_percent)
            sink.text("%");
        break;
    }

    case ct_small: {
        check_arg const value = args.next();
        check_arg const tolerance = args.next(); // its text is not shown
        sink.text("absolute value of ");
        sink.text(value.text);
        sink.text("{");
        sink.value(value.value);
        sink.text("}");
        sink.text(passed ? " doesn't exceed " : " exceeds ");
        sink.value(tolerance.value);
        write_message_tail(sink, ar);
        break;
    }

    case ct_bitwise_equal: {
        // Only the argument texts are shown; anything about the values has to come in the result's
        // message.
        char const* left_text = args.next().text;
        char const* right_text = args.next().text;
        sink.text(prefix);
        sink.text(left_text);
        sink.text(" =.= ");
        sink.text(right_text);
        sink.text(suffix);
        write_message_tail(sink, ar);
        break;
    }

    case ct_predicate_with_args: {
        sink.text(prefix);
        sink.value(&descr);
        sink.text("( ");
        char const* separator = "";
        // The number of arguments is open here, so the whole range is walked, once for the texts
        // and again for the values on failure: "check pred( a, b ) has failed for ( 1, 2 )".
        for (check_arg const& arg : passed_args) {
            sink.text(separator);
            sink.text(arg.text);
            separator = ", ";
        }
        sink.text(" )");
        sink.text(suffix);
        if (!passed) {
            sink.text(" for ( ");
            separator = "";
            for (check_arg const& arg : passed_args) {
                sink.text(separator);
                sink.value(arg.value);
                separator = ", ";
            }
            sink.text(" )");
        }
        write_message_tail(sink, ar);
        break;
    }

    case ct_equal_collections: {
        // Four arguments in fixed order: begin and end of the left range, then begin and end of
        // the right one.
        char const* left_begin = args.next().text;
        char const* left_end = args.next().text;
        char const* right_begin = args.next().text;
        char const* right_end = args.next().text;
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
            // Added without the ". " of write_message_tail, because format_assertion_result
            // already starts its text with its own punctuation.
            cstring const details = ar.message();
            if (!details.empty())
                sink.text(details);
        }
        break;
    }
}

} // namespace

quiet_pass_state quiet_pass = {nullptr, 0, nullptr, nullptr};

// Writes the log entry first, then tells the observers the outcome. Returns true only for a check
// that holds while a test is in progress; outside a run the answer is false even for one that
// holds. A failed tl_require does not return: it throws execution_aborted.
bool report_assertion_logged(assertion_result const& ar, lazy_ostream const& assertion_descr,
                             cstring file_name, std::size_t line_num, tool_level tl, check_type ct,
                             check_args args) {
    namespace framework = unit_test::framework;
    framework::impl::framework_state& state = framework::impl::framework_state::instance();

    if (!state.in_progress) {
        // No test is running (a static constructor, before or after
        // unit_test_main, an observer at the start): no log takes the entry,
        // so a failure goes to standard error, and one before the end of
        // the run fails it.
        if (!ar) {
            // The text is built in a string first and sent in one piece, for example "a.cpp(12):
            // error outside a running test: check x has failed". A warning is printed too but not
            // counted as a failure.
            tool_words const words = words_of(tl);
            std::ostringstream text;
            text << file_name << '(' << line_num << "): " << (tl == tl_warn ? "warning" : "error")
                 << " outside a running test: ";
            stream_sink sink{text};
            write_assertion(sink, ar, assertion_descr, words.prefix, words.suffix, false, ct, args);
            std::cerr << text.str() << std::endl;
            if (tl != tl_warn)
                ++state.failures_outside_tests;
        }
        framework::test_aborted();
        return false;
    }
    // From here on a check that holds is a pass whatever its level was, so a satisfied tl_require
    // never reaches the throw below.
    if (!!ar)
        tl = tl_pass;

    tool_words const words = words_of(tl);
    // Only a pass can skip building its text, and with it the printing of its values; a failure
    // goes to the log in any case. The observers are told either way.
    if (tl == tl_pass && unit_test::log_dispatch::skip_entry(words.level)) {
        unit_test::impl::arm_quiet_pass(state);
    } else {
        unit_test_log_t& log = unit_test_log_t::instance();
        log << unit_test::log::begin(file_name, line_num) << words.level;
        log_sink sink{log};
        write_assertion(sink, ar, assertion_descr, words.prefix, words.suffix, tl == tl_pass, ct,
                        args);
        log << unit_test::log::end();
    }

    // The parameter is unit_test's outcome type, not the assertion_result class that `ar` has.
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
        // The unit is reported as aborted before the throw, while the state still tells which unit
        // the check belongs to; there may be none, hence the test.
        if (unit_test::test_unit const* tu = unit_test::framework::impl::unit_of_checks(state))
            framework::test_unit_aborted(*tu);
        throw execution_aborted();
    }
    // Reached only by a tool level that is none of the four above.
    return false;
}

bool report_bool_logged(bool passed, lazy_ostream const& assertion_descr, cstring file_name,
                        std::size_t line_num, tool_level tl, check_type ct, check_args args) {
    return report_assertion_logged(assertion_result(passed), assertion_descr, file_name, line_num,
                                   tl, ct, args);
}

// Gives the wording of a log entry as a string, with "assertion" and "failed" around it. `passed`
// is fixed to false, so the values are included and the text fits failed checks only.
std::string prod_report_format(assertion_result const& ar, lazy_ostream const& assertion_descr,
                               check_type ct, check_args args) {
    std::ostringstream text;
    stream_sink sink{text};
    write_assertion(sink, ar, assertion_descr, "assertion ", " failed", false, ct, args);
    return text.str();
}

// Joins the values and the details into a failed result's message. "1 != 2" with "too big" gives "
// [1 != 2]: too big"; details that start with '[' follow a blank instead of a colon. Values that
// start with a line break go last, after a full stop, so that a multi-line listing does not split
// the sentence.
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

// `report` knows the real type behind `expr` and writes its values; this function stays free of
// templates and handles only text.
assertion_result format_built_assertion(void (*report)(void const*, std::ostream&),
                                        void const* expr, assertion_result const& ar) {
    std::ostringstream values;
    report(expr, values);
    std::string const value_text = values.str();
    return format_assertion_result(value_text, ar.message());
}

// strcmp must not be given a null pointer: two nulls are equal, and a null differs from any
// string, even an empty one.
assertion_result equal_impl(char const* left, char const* right) {
    return (left && right) ? std::strcmp(left, right) == 0 : left == right;
}

assertion_result equal_impl(wchar_t const* left, wchar_t const* right) {
    return (left && right) ? std::wcscmp(left, right) == 0 : left == right;
}

// Drops the value's two leading characters and compares the rest with the name. A macro that is
// not defined expands to itself, so equal texts mean not defined; a macro defined as its own name
// reads the same way.
bool is_defined_impl(cstring symbol_name, cstring symbol_value) {
    symbol_value.trim_left(2);
    return symbol_name != symbol_value;
}

bool passing_checks_logged() noexcept {
    return unit_test::log_dispatch::entry_matters(unit_test::level_success);
}

// The number of exceptions in flight is kept so that the destructor can tell a new one from one
// already under way when the frame was made, as happens for a frame inside a destructor during
// unwinding.
context_frame::context_frame(lazy_ostream const& context_descr)
    : m_frame_id(unit_test::framework::add_context(context_descr, true)),
      m_exceptions_in_flight(std::uncaught_exceptions()) {}

namespace {
// The texts of the contexts an exception closed on its way out of the case,
// innermost first: the report of that exception shows them.
std::vector<std::string>& contexts_left_by_exception() {
    static std::vector<std::string> texts;
    return texts;
}
} // namespace

context_frame::~context_frame() {
    // More exceptions than at construction means that this frame is being left by a throw. Its
    // text is copied now, because clear_context below takes the context away before the exception
    // is reported.
    if (std::uncaught_exceptions() > m_exceptions_in_flight) {
        try {
            // Copying the text can throw, and an exception leaving a destructor during unwinding
            // would end the program.
            for (auto const& entry :
                 unit_test::framework::impl::framework_state::instance().contexts)
                if (entry.id == static_cast<std::uint32_t>(m_frame_id))
                    contexts_left_by_exception().push_back(entry.text);
        } catch (...) { // out of memory while unwinding: the report goes without it
        }
    }
    unit_test::framework::clear_context(m_frame_id);
}

// Puts the contexts that the exception closed back into the framework's list, so that its report
// shows them, and empties the store for the next one.
void prepare_exception_report() {
    take_last_check_as_checkpoint();
    auto& state = unit_test::framework::impl::framework_state::instance();
    // Inner frames are destroyed first, so the store holds B, A for a frame B inside A. Walking it
    // backwards adds A, then B, the order in which they were opened.
    auto& left = contexts_left_by_exception();
    for (auto text = left.rbegin(); text != left.rend(); ++text)
        state.contexts.push_back({*text, state.next_context_id++, false}); // for this report only
    if (!left.empty())
        unit_test::impl::quiet_pass_interrupted();
    left.clear();
}

// An exception the test body catches itself also leaves its contexts in the store; without this
// call a later exception's report would show them.
void forget_case_state() noexcept {
    forget_last_check();
    contexts_left_by_exception().clear();
}

// ---- printing values ----------------------------------------------------

namespace {

// Brings back a stream's format (flags, precision, fill) and error state.
class stream_state_saver {
public:
    explicit stream_state_saver(std::ostream& os)
        : m_os(os), m_flags(os.flags()), m_precision(os.precision()), m_fill(os.fill()),
          m_state(os.rdstate()) {}
    ~stream_state_saver() { restore(); }
    stream_state_saver(stream_state_saver const&) = delete;
    stream_state_saver& operator=(stream_state_saver const&) = delete;

    // Can run more than once: print_guarded calls it before writing its notice, and the destructor
    // calls it again.
    void restore() {
        m_os.flags(m_flags);
        m_os.precision(m_precision);
        m_os.fill(m_fill);
        // Reset, not brought back: a width holds for one insertion only and should not pad
        // whatever is written next.
        m_os.width(0);
        m_os.clear(m_state);
    }

private:
    std::ostream& m_os;
    std::ios_base::fmtflags m_flags;
    std::streamsize m_precision;
    char m_fill;
    std::ios_base::iostate m_state;
};

// Writes 10 as 0xa; zero comes out as a plain 0, since showbase adds no prefix to it. The saver
// returns the stream to its former base.
void print_hex(std::ostream& os, unsigned long code) {
    stream_state_saver const saver(os);
    os << std::hex << std::showbase << code;
}

} // namespace

// Runs `print` and turns an exception from it into a short notice. What the printer wrote before
// throwing stays in front of that notice. execution_aborted passes through, because a failed
// critical check inside a printer still has to end the case.
std::ostream& print_guarded(std::ostream& os, void const* value,
                            void (*print)(std::ostream&, void const*)) {
    stream_state_saver saver(os);
    try {
        print(os, value);
    } catch (execution_aborted const&) {
        throw;
    } catch (std::exception const& e) {
        // Undoes the printer's flags and error state first: on a stream left failed, the notice
        // would not appear.
        saver.restore();
        os << "<exception while printing: " << e.what() << '>';
    } catch (...) {
        saver.restore();
        os << "<exception while printing>";
    }
    return os;
}

// A count of zero means that the number is not known, not that nothing was left out.
void insert_left_out(std::ostream& os, std::size_t count) {
    if (count == 0)
        os << "<more elements left out>";
    else
        os << '<' << count << " elements left out>";
}

void print_log_value<bool>::operator()(std::ostream& os, bool t) {
    os << (t ? "true" : "false");
}

void print_log_value<char>::operator()(std::ostream& os, char t) {
    // isprint is undefined for negative values other than EOF, which a signed char can hold, hence
    // the cast. 'a' prints in quotes, a line feed as 0xa.
    if (std::isprint(static_cast<unsigned char>(t)))
        os << '\'' << t << '\'';
    else
        print_hex(os, static_cast<unsigned char>(t));
}

void print_log_value<unsigned char>::operator()(std::ostream& os, unsigned char t) {
    // Treated as a number even when it is a letter's code: 65 prints as 0x41.
    print_hex(os, t);
}

// Inserting a null char pointer into a stream is undefined, so it gets words of its own.
void print_log_value<char const*>::operator()(std::ostream& os, char const* t) {
    if (t)
        os << t;
    else
        os << "null string";
}

void print_log_value<wchar_t const*>::operator()(std::ostream& os, wchar_t const* t) {
    // Shows the address, not the characters: a narrow stream has no insertion for wide text.
    if (t)
        os << static_cast<void const*>(t);
    else
        os << "null w-string";
}

void print_wide_char(std::ostream& os, char32_t c) {
    // Leaves out the control codes (below 0x20, and 0x7f to 0x9f), the surrogates and whatever
    // lies beyond 0x10ffff, none of which makes a readable character. 0xe9 is written in quotes,
    // 0x85 as hexadecimal.
    bool const printable = c >= 0x20 && c != 0x7f && (c < 0x80 || c > 0x9f) && c < 0x110000 &&
                           (c < 0xd800 || c > 0xdfff);
    if (printable) {
        os << '\'';
        unit_test::ut_detail::insert_code(os, c);
        os << '\'';
    } else {
        print_hex(os, static_cast<unsigned long>(c));
    }
}

} // namespace tt_detail

} // namespace quill::test_tools
