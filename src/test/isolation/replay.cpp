// What a child recorded in a case, told to this process's observers and
// log in the order the child heard it. The log takes the formatter calls the
// child's log made (so each logger filters them by its own level, as it
// would have the original calls); every other observer takes what the
// child's observers heard. The results collector then takes the count of
// passing checks, which a child counts without telling anyone.
#include "test/isolation/case_attempt.hpp"

#include "test/framework_state.hpp"
#include "test/isolation/records.hpp"
#include "test/log/log_dispatch.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <string>

namespace quill::unit_test::isolation {

namespace results {
// The results collector's count of passing checks of a case, as the child
// had it.
void set_passed_checks(unit_id id, std::uint32_t passed);
// The case passed after `failed_attempts` failed runs.
void mark_flaky(unit_id id, std::uint32_t failed_attempts);
} // namespace results

namespace {

using framework::impl::framework_state;

cstring as_cstring(std::string_view s) {
    return cstring(s.data(), s.size());
}

// An exception as a record has it: code, message, file, line, function. The
// texts stay in the record; the function is copied for its terminating null.
class recorded_exception {
public:
    explicit recorded_exception(record_reader& r)
        : m_code(static_cast<execution_exception::failure_code>(r.u32())), m_message(r.text()),
          m_file(r.text()), m_line(static_cast<std::size_t>(r.u64())), m_function(r.text()) {}

    execution_exception exception() const {
        return execution_exception(
            m_code, as_cstring(m_message),
            execution_exception::location(as_cstring(m_file), m_line, m_function.c_str()));
    }

private:
    execution_exception::failure_code m_code;
    std::string_view m_message;
    std::string_view m_file;
    std::size_t m_line;
    std::string m_function;
};

// Tells every observer but the log (which hears it from the records of the
// child's log instead).
template <class F>
void tell_observers(framework_state& s, F const& f) {
    test_observer* const log = &unit_test_log_t::instance();
    s.notify_ascending([&](test_observer& to) {
        if (&to != log)
            f(to);
    });
}

void replay_record(framework_state& s, std::string const& body) {
    namespace replay = log_dispatch::replay;
    record_reader r(body);
    switch (r.type()) {
    case record::observed_assertion: {
        auto const ar = static_cast<unit_test::assertion_result>(r.u32());
        tell_observers(s, [ar](test_observer& to) { to.assertion_result(ar); });
        return;
    }
    case record::observed_exception: {
        recorded_exception const recorded(r);
        execution_exception const ex = recorded.exception();
        tell_observers(s, [&ex](test_observer& to) { to.exception_caught(ex); });
        return;
    }
    case record::observed_unit_aborted: {
        test_unit const& tu = framework::get(r.u32(), type_any);
        tell_observers(s, [&tu](test_observer& to) { to.test_unit_aborted(tu); });
        return;
    }
    case record::observed_unit_timed_out: {
        test_unit const& tu = framework::get(r.u32(), type_any);
        tell_observers(s, [&tu](test_observer& to) { to.test_unit_timed_out(tu); });
        return;
    }
    case record::log_unit_aborted:
        replay::unit_aborted(framework::get(r.u32(), type_any));
        return;
    case record::log_unit_timed_out:
        replay::unit_timed_out(framework::get(r.u32(), type_any));
        return;
    case record::log_exception_start: {
        log_checkpoint_data checkpoint;
        checkpoint.m_file_name = as_cstring(r.text());
        checkpoint.m_line = static_cast<std::size_t>(r.u64());
        checkpoint.m_message = std::string(r.text());
        recorded_exception const recorded(r);
        replay::exception_start(checkpoint, recorded.exception());
        return;
    }
    case record::log_exception_finish:
        replay::exception_finish();
        return;
    case record::log_entry_start: {
        log_entry_data entry;
        entry.m_file_name = std::string(r.text());
        entry.m_line = static_cast<std::size_t>(r.u64());
        entry.m_level = static_cast<log_level>(r.u32());
        auto const kind = static_cast<unit_test_log_formatter::log_entry_types>(r.u32());
        replay::entry_start(entry, kind);
        return;
    }
    case record::log_entry_value:
        replay::entry_value(as_cstring(r.text()));
        return;
    case record::log_entry_finish:
        replay::entry_finish();
        return;
    case record::log_context_start:
        replay::context_start(static_cast<log_level>(r.u32()));
        return;
    case record::log_context: {
        auto const level = static_cast<log_level>(r.u32());
        replay::context(level, as_cstring(r.text()));
        return;
    }
    case record::log_context_finish:
        replay::context_finish(static_cast<log_level>(r.u32()));
        return;
    default:
        return;
    }
}

// What the failed attempts before the passing one wrote, for the case's
// output: their failures, as lines of the compiler-like log.
std::string earlier_failures(std::vector<case_attempt> const& earlier, std::size_t total) {
    std::string text;
    for (std::size_t n = 0; n < earlier.size(); ++n) {
        case_attempt const& a = earlier[n];
        text += "Quill.Test: attempt " + std::to_string(n + 1) + " of " + std::to_string(total) +
                " failed";
        text += a.died ? ": " + a.reason + "\n" : ":\n";
        bool in_failure = false;
        for (std::string const& body : a.records) {
            record_reader r(body);
            record const type = r.type();
            if (type == record::log_entry_start) {
                std::string const file(r.text());
                std::uint64_t const line = r.u64();
                auto const level = static_cast<log_level>(r.u32());
                in_failure = level >= level_warning;
                if (in_failure)
                    text += file + "(" + std::to_string(line) +
                            "): " + (level == level_warning ? "warning: " : "error: ");
            } else if (type == record::log_exception_start) {
                r.text();
                r.u64();
                r.text();
                r.u32();
                std::string const message(r.text());
                std::string const file(r.text());
                std::uint64_t const line = r.u64();
                text += file + "(" + std::to_string(line) + "): fatal error: " + message + "\n";
            } else if (type == record::log_entry_value && in_failure) {
                text += std::string(r.text());
            } else if (type == record::log_entry_finish && in_failure) {
                text += "\n";
                in_failure = false;
            }
        }
        if (!a.out.empty())
            text += a.out;
    }
    return text;
}

// The Windows C library writes line ends as CR LF to files.
std::string with_plain_line_ends(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return text;
}

} // namespace

unit_test_monitor_t::error_level replay_attempt(test_case const& tc, case_attempt const& final,
                                                std::vector<case_attempt> const& earlier,
                                                std::size_t allowed) {
    framework_state& s = framework_state::instance();
    framework::impl::current_unit_scope const scope(s, tc.id);

    for (std::string const& body : final.records)
        replay_record(s, body);

    if (final.died) {
        // As the end of a run that died in the case would tell it; the run
        // goes on.
        execution_exception const failure(
            final.code, as_cstring(final.reason),
            execution_exception::location(cstring(tc.file), tc.line, nullptr));
        s.notify_ascending([&failure](test_observer& to) { to.exception_caught(failure); });
        s.notify_ascending([&tc](test_observer& to) { to.test_unit_aborted(tc); });
    }
    if (final.counted)
        results::set_passed_checks(tc.id, final.counts.passed);

    std::string out = with_plain_line_ends(final.out);
    if (!earlier.empty()) {
        std::size_t const total = earlier.size() + 1;
        std::string note = earlier_failures(earlier, allowed);
        if (!final.failed()) {
            note += "Quill.Test: flaky: passed on attempt " + std::to_string(total) + " of " +
                    std::to_string(allowed) + "\n";
            results::mark_flaky(tc.id, static_cast<std::uint32_t>(earlier.size()));
            framework::impl::log_framework_message(lazy_ostream::instance()
                                                   << "Test case " << tc.full_name()
                                                   << " is flaky: passed on attempt " << total
                                                   << " after " << earlier.size() << " failed");
        }
        out = with_plain_line_ends(note) + out;
    }
    std::string const err = with_plain_line_ends(final.err);
    if (!out.empty() || !err.empty())
        log_dispatch::replay::captured_output(tc, as_cstring(out), as_cstring(err));

    test_results const& r = results_collector_t::instance().results(tc.id);
    if (r.is_timed_out)
        return unit_test_monitor_t::run_timeout;
    if (r.is_aborted || final.died)
        return unit_test_monitor_t::run_aborted;
    return unit_test_monitor_t::run_ok;
}

} // namespace quill::unit_test::isolation
