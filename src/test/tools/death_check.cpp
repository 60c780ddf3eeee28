// Death checks: the statement runs in a child process that runs the current
// case again up to the same death check (the n-th the case reaches) and ends
// once the statement has; here the check reads the child's end, its last
// words and its standard error.
#include <quill/test/tools/detail/death_check.hpp>

#include "test/framework_state.hpp"
#include "test/isolation/child_journal.hpp"
#include "test/isolation/child_process.hpp"
#include "test/isolation/child_request.hpp"
#include "test/isolation/child_start.hpp"
#include "test/isolation/records.hpp"

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace quill::test_tools::tt_detail {

namespace {

namespace isolation = unit_test::isolation;
using unit_test::framework::impl::framework_state;

// How the child ended, as the check's failure says it.
struct child_end {
    // Set as soon as start_child returns. While it is false, judge reports start_error and looks
    // at nothing else.
    bool started = false;
    std::string start_error;
    isolation::record outcome{}; // statement_returned, _threw, _not_reached, or none
    std::string outcome_text;
    bool last_words = false;
    std::string last_words_reason;
    isolation::exit_status status;
    std::string err;
};

// Starts a child for one death check and gathers what it leaves. The channel is read to its end
// before the wait, and standard error only after it, so that both are complete. Exceptions do not
// leave this function; their text goes into start_error.
child_end run_child(unit_test::unit_id tc, std::uint32_t index) {
    child_end end;
    isolation::child_request request;
    request.death_case = tc;
    request.death_index = index;
    request.cases.assign(1, tc);
    try {
        isolation::capture_file out;
        isolation::capture_file err;
        std::unique_ptr<isolation::child_process> child = isolation::start_child(request, out, err);
        end.started = true;
        isolation::record_splitter splitter;
        std::string body;
        char buffer[4096];
        for (std::size_t n; (n = child->read_channel(buffer, sizeof buffer)) != 0;) {
            splitter.add(buffer, n);
            // A single read can bring several records or only part of one, so every complete
            // record is taken out before more is read.
            while (splitter.next(body)) {
                isolation::record_reader r(body);
                isolation::record const type = r.type();
                switch (type) {
                case isolation::record::statement_returned:
                case isolation::record::statement_threw:
                case isolation::record::statement_not_reached:
                    end.outcome = type;
                    end.outcome_text = std::string(r.text());
                    break;
                case isolation::record::case_not_run:
                    // Reads past the number in front of the text; the fields of a record have to
                    // be read in order.
                    r.u32();
                    // A case that did not run cannot have reached its statement, so both count as
                    // the same outcome, here with the reason given.
                    end.outcome = isolation::record::statement_not_reached;
                    end.outcome_text = std::string(r.text());
                    break;
                case isolation::record::last_words:
                    r.u32();
                    end.last_words = true;
                    end.last_words_reason = std::string(r.text());
                    break;
                default:
                    break;
                }
            }
        }
        end.status = child->wait();
        end.err = err.read(0);
    } catch (std::exception const& e) {
        end.start_error = e.what();
    }
    std::string::size_type at = 0;
    // Turns "\r\n" into "\n", so that an expected text with line breaks also matches where
    // standard error is written in text mode. After the erase `at` stands on the "\n", and the
    // search goes on from there.
    while ((at = end.err.find("\r\n", at)) != std::string::npos)
        end.err.erase(at, 1);
    return end;
}

// "exited with code 3", "died by SIGABRT", "died by exception code ...",
// with the child's own word for it when it had time to say.
std::string how_it_ended(child_end const& end) {
    std::string text;
    if (end.status.kind == isolation::exit_status::exited) {
        text = "exited with code " + std::to_string(end.status.value);
    } else {
        text = isolation::describe(end.status);
        // Rewords only a description that begins with one of these: "killed by signal SIGABRT"
        // becomes "died by SIGABRT". Others stay as they are.
        for (char const* prefix : {"killed by signal ", "ended by "}) {
            std::string const p(prefix);
            if (text.compare(0, p.size(), p) == 0) {
                text = "died by " + text.substr(p.size());
                break;
            }
        }
    }
    // "exit called" adds nothing to an exit code, so it is left out.
    if (end.last_words && end.last_words_reason != "exit called")
        text += " (" + end.last_words_reason + ")";
    return text;
}

// Builds a failed result. The child's standard error is added only if there was a child, and then
// only its tail.
assertion_result failure(std::string const& what, child_end const& end) {
    assertion_result result(false);
    result.message() << what;
    if (end.started) {
        if (end.err.empty())
            result.message() << "; its standard error was empty";
        else
            result.message() << "; its standard error:\n" << isolation::tail_of(end.err);
    }
    return result;
}

// Looks at the statement's outcome before the exit status: a child whose statement returned or
// threw also ends, and that end must not count as a death. With exit_expected only a normal exit
// with exactly `code` passes. Otherwise a signal or a nonzero exit code passes, provided standard
// error contains `text`.
assertion_result judge(child_end const& end, bool exit_expected, int code,
                       std::string const& text) {
    if (!end.started)
        return failure("could not start the death check's process: " + end.start_error, end);
    switch (end.outcome) {
    case isolation::record::statement_returned:
        return failure("did not die: the statement returned", end);
    case isolation::record::statement_threw:
        return failure("did not die: the statement threw " + end.outcome_text, end);
    case isolation::record::statement_not_reached:
        return failure("the death check's process did not reach the statement" +
                           (end.outcome_text.empty() ? std::string(" (the case took another way)")
                                                     : ": " + end.outcome_text),
                       end);
    default:
        break;
    }
    bool const exited = end.status.kind == isolation::exit_status::exited;
    if (exit_expected) {
        // Compared as unsigned 32-bit numbers, so an expected -1 stands for 4294967295.
        if (exited && end.status.value == static_cast<std::uint32_t>(code))
            return true;
        return failure(how_it_ended(end), end);
    }
    if (exited && end.status.value == 0)
        return failure("exited with code 0", end);
    if (!text.empty() && end.err.find(text) == std::string::npos)
        return failure(
            how_it_ended(end) + " but its standard error did not contain \"" + text + "\"", end);
    return true;
}

} // namespace

death_check death_check::exits_with(int code) {
    return death_check(true, code, "");
}

// A null or empty text asks nothing of standard error.
death_check death_check::dies_with(char const* text) {
    return death_check(false, 0, text != nullptr ? text : "");
}

death_check::death_check(bool exit_expected, int code, char const* text) {
    framework_state& s = framework_state::instance();
    unit_test::test_unit const* const tu = s.registry.find(s.current_unit);
    if (tu == nullptr || tu->type != unit_test::type_case) {
        m_result = false;
        m_result.message() << "death checks run only in test cases";
        return;
    }
    // Counted before parent and child part ways, so that both number the checks alike. If the
    // parent asks for index 2, the child passes over 0 and 1 and sets m_here at 2.
    std::uint32_t const index = s.death_checks_seen++;
    if (isolation::child_request const* child = isolation::this_child();
        child != nullptr && child->for_death_check()) {
        // Only the check the parent asked for runs its statement; the others
        // stand aside as passed, as they did there to get here.
        m_here = child->death_case == tu->id && child->death_index == index;
        return;
    }
    // Only the parent gets here. It never runs the statement itself and waits until the child has
    // ended.
    m_result = judge(run_child(tu->id, index), exit_expected, code, text);
}

// Tells the parent that the statement was survived and ends the child here, so the rest of the
// case does not run a second time.
void death_check::statement_returned() const noexcept {
    isolation::end_death_check_process(isolation::record::statement_returned, {});
}

void death_check::statement_threw() const noexcept {
    std::string what = "an exception";
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // within a catch block; with none active, the bare throw would terminate the process.
        throw;
    } catch (std::exception const& e) {
        what = std::string("an exception: ") + e.what();
    } catch (...) {
        what = "an exception of an unknown type";
    }
    isolation::end_death_check_process(isolation::record::statement_threw, what);
}

} // namespace quill::test_tools::tt_detail
