/*
 * Collects the events of a test run and writes them as one JUnit XML document when the run ends.
 * Until log_finish nothing goes to the stream: messages, exceptions and contexts are filed in the
 * log of the innermost open unit, or in the runner's log when no unit is open. log_finish then
 * looks for the topmost unit with a log and walks its tree with junit_result_helper, which
 * combines the logs with the collector's results. The testcase elements gather in a buffer while
 * their verdicts are counted, because the testsuite header with the totals stands before them.
 * log_start clears the logs and so must come before a run's other events.
 */
#include <quill/test/output/junit_log_formatter.hpp>

#include <quill/detail/build_info.hpp>
#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/tree/traverse.hpp>

#include "test/framework_state.hpp"
#include "test/output/new_file.hpp"
#include "test/output/xml_text.hpp"

#include <algorithm>
#include <ios>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::unit_test::output {

namespace junit_impl {

// Text belongs to the latest entry; only a log without entries takes it as free output.
void junit_log_helper::append(cstring text) {
    if (assertion_entries.empty())
        system_out.push_back(text.str());
    else
        assertion_entries.back().output.append(text.begin(), text.end());
}

} // namespace junit_impl

namespace {

using junit_impl::junit_log_helper;
using entry_t = junit_log_helper::assertion_entry;

// Steps back from the end to just behind the last slash or backslash, so "src/a\b.cpp" gives
// "b.cpp". A path without either is returned whole.
cstring file_base_name(cstring file) {
    char const* it = file.end();
    while (it != file.begin() && it[-1] != '/' && it[-1] != '\\')
        --it;
    return cstring(it, file.end());
}

std::string sanitized_name(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// What a reader identifies a testcase by: the names of the suites between
// the document's top suite and the unit, joined by '.', and its own name.
struct junit_identity {
    std::string class_name;
    std::string name;
    // Makes the identity usable as a map key: two identities are the same key only when class name
    // and name both match.
    bool operator<(junit_identity const& other) const {
        return class_name != other.class_name ? class_name < other.class_name : name < other.name;
    }
};

// Goes from the parent upwards and puts each suite's name in front, with a '.' behind it; the last
// '.' is then removed. A case "t/1" in suite "b c" in suite "a" below top gets class name "a.b_c"
// and name "t.1". A unit directly below top has an empty class name.
junit_identity identity_of(test_unit const& tu, unit_id top) {
    junit_identity identity{std::string(), sanitized_name(tu.name)};
    for (unit_id id = tu.parent_id; id != invalid_unit_id && id != top;) {
        test_unit const& ancestor = framework::get(id, type_any);
        identity.class_name.insert(0, sanitized_name(ancestor.name) + '.');
        id = ancestor.parent_id;
    }
    if (!identity.class_name.empty())
        identity.class_name.pop_back();
    return identity;
}

// The sanitising maps distinct names to one ("x y" and "x_y", a suite
// "a.b" and the suites a and b): among the cases below `top` that share an
// identity, the first registered keeps it and each other one gets the
// first free name of the form "<name>#2", "<name>#3"... Every registered
// case counts, also those a shard or a filter leaves out of the run, so
// that the documents of the parts of a run name a case alike.
std::map<unit_id, std::string> distinct_case_names(test_unit const& top) {
    framework::impl::framework_state const& s = framework::impl::framework_state::instance();
    std::vector<std::pair<unit_id, junit_identity>> cases;
    for (unit_id id = first_case_id; id < s.next_case_id; ++id) {
        test_unit const* tu = s.registry.find(id);
        // Not every id in the range has to be a registered unit.
        if (tu == nullptr)
            continue;
        unit_id up = tu->parent_id;
        // Climbs until it meets top or runs out of parents; only a case that met top belongs to
        // this document.
        while (up != invalid_unit_id && up != top.id)
            up = framework::get(up, type_any).parent_id;
        if (up == top.id)
            cases.emplace_back(id, identity_of(*tu, top.id));
    }
    // All natural identities are claimed before any number is handed out. With "x y", "x_y" and
    // "x_y#2" registered in this order, the first keeps "x_y" and the third its own name, so the
    // second finds "x_y#2" taken and becomes "x_y#3".
    std::map<junit_identity, unit_id> taken;
    for (auto const& [id, identity] : cases)
        taken.emplace(identity, id);
    std::map<unit_id, std::string> renamed;
    for (auto const& [id, identity] : cases) {
        // The lookup cannot miss, since the loop above entered every identity; emplace kept the
        // first case for each.
        if (taken.find(identity)->second == id)
            continue;
        junit_identity free = identity;
        for (unsigned long n = 2;; ++n) {
            free.name = identity.name + '#' + std::to_string(n);
            // The new name is claimed too, so a later case cannot get it.
            if (taken.emplace(free, id).second)
                break;
        }
        renamed.emplace(id, free.name);
    }
    // Holds only the renamed cases; one that is missing here keeps the name identity_of gives it.
    return renamed;
}

std::string full_name_on_one_line(test_unit const& tu) {
    std::string name = tu.full_name();
    name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
    return name;
}

cstring exception_type(execution_exception::failure_code code) {
    switch (code) {
    case execution_exception::user_error:
        return "user, assert() or CRT error";
    case execution_exception::uncaught_exception:
        return "uncaught exception";
    case execution_exception::system_failure:
        return "system error";
    case execution_exception::execution_timeout:
        return "execution timeout";
    case execution_exception::user_fatal_error:
        return "user fatal error";
    case execution_exception::system_fatal_error:
        return "system fatal error";
    default:
        return "no error";
    }
}

void write_attribute(std::ostream& os, char const* name, cstring value) {
    os << ' ' << name << "=\"";
    xml::write_attribute(os, value);
    os << '"';
}

template <class Number>
void write_number(std::ostream& os, char const* name, Number value) {
    os << ' ' << name << "=\"" << value << '"';
}

// Seconds in the default floating-point notation with six significant
// digits, whatever the stream was set to.
void write_time(std::ostream& os, std::uint32_t microseconds) {
    // The stream's flags and precision are put back afterwards, as its other users may rely on
    // them. In this notation 1500000 microseconds are written as 1.5 and 12 as 1.2e-05.
    std::ios_base::fmtflags const flags = os.flags();
    std::streamsize const precision = os.precision(6);
    os.unsetf(std::ios_base::floatfield);
    os << " time=\"" << static_cast<double>(microseconds) * 0.000001 << '"';
    os.precision(precision);
    os.flags(flags);
}

// A system-out or system-err element, opened by its first non-empty text.
class text_element {
public:
    text_element(std::ostream& os, char const* name) : m_os(os), m_name(name) {}

    void add(cstring text) {
        if (text.empty())
            return;
        if (!m_open) {
            m_os << '<' << m_name << "><![CDATA[";
            m_open = true;
        }
        m_cdata.write(m_os, text);
    }

    // Has to be called, as no destructor ends the element. Without any text nothing was opened and
    // nothing is written, so the document gets no empty elements.
    void close() {
        if (m_open)
            m_os << "]]></" << m_name << '>' << std::endl;
        m_open = false;
    }

private:
    std::ostream& m_os;
    char const* m_name;
    xml::cdata_writer m_cdata;
    bool m_open = false;
};

} // namespace

junit_log_formatter::junit_log_formatter() {
    m_log_level = level_success;
}

// The runner's log also serves when the innermost unit has no log of its own.
junit_log_helper& junit_log_formatter::current_log() {
    if (m_path_to_root.empty())
        return m_runner_log;
    auto const found = m_unit_logs.find(m_path_to_root.back());
    return found == m_unit_logs.end() ? m_runner_log : found->second;
}

void junit_log_formatter::log_start(std::ostream&, unsigned long) {
    // log_finish takes an empty map to mean that no unit started, so logs of an earlier run must
    // not remain.
    m_unit_logs.clear();
    m_path_to_root.clear();
    m_runner_log = junit_log_helper();
}

void junit_log_formatter::log_build_info(std::ostream&, bool log_build_info) {
    m_display_build_info = log_build_info;
}

void junit_log_formatter::test_unit_start(std::ostream&, test_unit const& tu) {
    m_path_to_root.push_back(tu.id);
    // Every started unit gets a log, even if nothing is logged in it: the lack of one later marks
    // a unit that was not reached. A log that already exists is kept.
    m_unit_logs.try_emplace(tu.id);
}

void junit_log_formatter::test_unit_finish(std::ostream&, test_unit const&, unsigned long) {
    if (!m_path_to_root.empty())
        m_path_to_root.pop_back();
}

void junit_log_formatter::test_unit_skipped(std::ostream&, test_unit const& tu, cstring reason) {
    // The unit is not put on the path, since it does not run. Creating its log lets disabled_chain
    // find the reason, also for the units below it.
    m_unit_logs[tu.id].skipping_reason = reason.str();
}

void junit_log_formatter::test_unit_timed_out(std::ostream&, test_unit const& tu) {
    // Only a suite gets an entry here; for a case, verdict_of reads the timeout from the results.
    // The entry goes to the innermost open unit.
    if (tu.type != type_suite)
        return;
    entry_t entry;
    entry.message = "test-suite time out";
    entry.type = "execution timeout";
    entry.output = "the current suite exceeded the allocated execution time";
    entry.kind = entry_t::kind_error;
    current_log().assertion_entries.push_back(std::move(entry));
}

void junit_log_formatter::log_captured_output(std::ostream&, test_unit const& tu, cstring out,
                                              cstring err) {
    // Filed under the given unit, open or not, and appended, so that several calls add up.
    junit_log_helper& log = m_unit_logs[tu.id];
    log.captured_out.append(out.begin(), out.end());
    log.captured_err.append(err.begin(), err.end());
}

void junit_log_formatter::log_exception_start(std::ostream&, log_checkpoint_data const& checkpoint,
                                              execution_exception const& ex) {
    // Makes the contexts that follow print under the heading for exceptions, not the one for
    // entries.
    m_last_was_entry = false;
    execution_exception::location const& origin = ex.origin();

    entry_t entry;
    entry.message = "unexpected exception";
    entry.type = exception_type(ex.failure()).str();
    // One entry of this kind is enough for verdict_of to call a failed unit an error and not a
    // failure.
    entry.kind = entry_t::kind_error;

    std::string& o = entry.output;
    o += "UNCAUGHT EXCEPTION:\n";
    if (!origin.function.empty()) {
        o += "- function: \"";
        o.append(origin.function.begin(), origin.function.end());
        o += "\"\n";
    }
    cstring const file = file_base_name(origin.file);
    o += "- file: ";
    o.append(file.begin(), file.end());
    o += "\n- line: " + std::to_string(origin.line) + "\n\n";
    o += "\nEXCEPTION STACK TRACE: --------------\n";
    o.append(ex.message().begin(), ex.message().end());
    o += "\n-------------------------------------";
    // An empty file name means that no checkpoint is known, and the whole section is left out.
    if (!checkpoint.m_file_name.empty()) {
        cstring const checkpoint_file = file_base_name(checkpoint.m_file_name);
        o += "\n\nLast checkpoint:\n- message: \"" + checkpoint.m_message + "\"\n- file: ";
        o.append(checkpoint_file.begin(), checkpoint_file.end());
        o += "\n- line: " + std::to_string(checkpoint.m_line) + "\n";
    }
    current_log().assertion_entries.push_back(std::move(entry));
}

void junit_log_formatter::log_exception_finish(std::ostream&) {}

// Opens an entry in the current log, or sets skipping when the recording level leaves this kind
// out. The value, context and finish calls that follow act on this entry or are dropped with it,
// so every start needs its finish.
void junit_log_formatter::log_entry_start(std::ostream&, log_entry_data const& entry_data,
                                          log_entry_types kind) {
    junit_log_helper& log = current_log();
    log.skipping = false;
    m_last_was_entry = true;

    entry_t entry;
    char const* heading = nullptr;
    switch (kind) {
    // Failures are recorded at every level, because the document's failure elements are made from
    // them.
    case entry_error:
    case entry_fatal_error:
        entry.message = "failure";
        entry.type = kind == entry_error ? "assertion error" : "fatal error";
        entry.kind = entry_t::kind_failure;
        heading = "ASSERTION FAILURE:";
        break;
    case entry_warning:
        // The higher the recording level, the less is kept: at 3 warnings are recorded while
        // messages and infos are dropped, at 2 messages come in, and infos need 0.
        if (m_recording_level <= 3)
            heading = "WARNING:";
        break;
    case entry_message:
        if (m_recording_level <= 2)
            heading = "MESSAGE:";
        break;
    case entry_info:
        if (m_recording_level == 0)
            heading = "INFO:";
        break;
    }
    if (heading == nullptr) {
        // Stays set until log_entry_finish, so that the parts of this entry do not end up in the
        // one before it.
        log.skipping = true;
        return;
    }
    // The failure kinds set their message and type above; what is left here is a warning, a
    // message or an info.
    if (entry.kind == entry_t::kind_info) {
        entry.message = "info";
        entry.type = "message";
    }
    cstring const file = file_base_name(entry_data.m_file_name);
    entry.output = heading;
    entry.output += "\n- file   : ";
    entry.output.append(file.begin(), file.end());
    // Ends right after "message: ", since log_entry_value appends the text of the entry, in one or
    // more pieces.
    entry.output += "\n- line   : " + std::to_string(entry_data.m_line) + "\n- message: ";
    log.assertion_entries.push_back(std::move(entry));
}

void junit_log_formatter::log_entry_value(std::ostream&, cstring value) {
    junit_log_helper& log = current_log();
    if (!log.skipping)
        log.append(value);
}

void junit_log_formatter::log_entry_finish(std::ostream&) {
    junit_log_helper& log = current_log();
    if (!log.skipping)
        log.append("\n\n");
    log.skipping = false;
}

void junit_log_formatter::entry_context_start(std::ostream&, log_level) {
    junit_log_helper& log = current_log();
    // Contexts belong either to the entry in progress or to the exception just logged, and the
    // heading shows which. Both are appended to the latest entry's output.
    if (!log.skipping)
        log.append(m_last_was_entry ? "\n- context:\n" : "\n\nCONTEXT:\n");
}

void junit_log_formatter::log_entry_context(std::ostream&, log_level, cstring context) {
    junit_log_helper& log = current_log();
    if (log.skipping)
        return;
    log.append(m_last_was_entry ? "  - '" : "- '");
    log.append(context);
    log.append("'\n");
}

void junit_log_formatter::entry_context_finish(std::ostream&, log_level) {}

bool junit_log_formatter::wants_passing_assertions() const {
    // Passing checks arrive as infos, which log_entry_start keeps only at level 0. Answering false
    // above that lets the dispatcher skip them altogether.
    return m_recording_level == 0;
}

// The level the dispatcher sees stays at level_success whatever is asked for, so that all events
// arrive; the requested level only steers what log_entry_start records. level_test_suite records
// as much as level 0, and everything from level_cpp_exception up records the same as level_error.
void junit_log_formatter::set_log_level(log_level new_level) {
    unit_test_log_formatter::set_log_level(level_success);
    if (new_level == level_test_suite)
        m_recording_level = 0;
    else if (new_level < level_cpp_exception)
        m_recording_level = new_level;
    else
        m_recording_level = level_error;
}

// Asking has an effect: each call creates a new file. For a master suite "My Tests" the names
// tried are "My_Tests.xml", "My_Tests_0.xml", "My_Tests_1.xml" and so on.
std::string junit_log_formatter::get_default_stream_description() const {
    std::string name = framework::master_test_suite().name;
    // Spaces, and every character Windows refuses in a file name.
    std::replace_if(
        name.begin(), name.end(),
        [](char c) {
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // pass for control characters, and names in UTF-8 would lose their letters.
            return static_cast<unsigned char>(c) < 0x20 ||
                   std::string_view(" <>:\"/\\|?*").find(c) != std::string_view::npos;
        },
        '_');
    // The name is taken by creating the file, so that runs side by side (one
    // per case under ctest -j) never write to the same file; a file that
    // exists is never overwritten. When the creation fails for another
    // reason, the name is given all the same, and opening it says why.
    std::string candidate = name + ".xml";
    for (unsigned long i = 0;; ++i) {
        if (create_new_file(candidate) != new_file::exists)
            return candidate;
        // Every name taken up to the last number: the log goes to the
        // default stream rather than over a file.
        if (i == 0xFFFFFFFFul)
            return std::string();
        candidate = name + '_' + std::to_string(i) + ".xml";
    }
}

void junit_log_formatter::log_finish(std::ostream& os) {
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << std::endl;
    if (m_unit_logs.empty()) {
        // No unit started: one erroneous case says why, so that no reader
        // counts the document as a pass.
        std::string const& why = framework::impl::framework_state::instance().setup_failure;
        os << "<testsuites tests=\"1\" skipped=\"0\" errors=\"1\" failures=\"0\">"
              "<testsuite tests=\"1\" skipped=\"0\" errors=\"1\" failures=\"0\" "
              "name=\"quill-test-framework\">"
              "<testcase assertions=\"1\" name=\"test-setup\">"
              "<error message=\"Incorrect setup: no test case executed\" type=\"setup error\">";
        if (!why.empty()) {
            xml::cdata_writer cdata;
            os << "<![CDATA[";
            cdata.write(os, why);
            os << "]]>";
        }
        os << "</error>"
              "<system-out>Incorrect setup: no test case executed</system-out>"
              "</testcase></testsuite></testsuites>";
        return;
    }
    // Any logged unit will do as a start: the climb ends at the one whose parent has no log, and
    // that unit becomes the document's testsuite.
    test_unit const* top = &framework::get(m_unit_logs.begin()->first, type_any);
    while (top->parent_id != invalid_unit_id &&
           m_unit_logs.find(top->parent_id) != m_unit_logs.end())
        top = &framework::get(top->parent_id, type_any);

    junit_result_helper writer(os, *top, m_unit_logs, m_runner_log, m_display_build_info);
    traverse_test_tree(*top, writer, true);
}

// The document.

junit_log_helper const* junit_result_helper::find_log(unit_id id) const {
    // Null means that the unit neither started nor was reported as skipped, nor had output
    // captured for it.
    auto const found = m_map_test.find(id);
    return found == m_map_test.end() ? nullptr : &found->second;
}

// Each testcase element is classified once, from the unit's results and
// what its log holds; the testsuite attributes count these verdicts, and the
// element's children say the same (a passing case carries no failure
// element, a failed one at least one of exactly one kind).
junit_result_helper::verdict junit_result_helper::verdict_of(test_unit const& tu,
                                                             junit_log_helper const* log,
                                                             test_results const& r) const {
    if (log == nullptr)
        // Enabled, never reached and so aborted; or not to run at all.
        return tu.is_enabled() && r.aborted() ? verdict::error : verdict::skipped;
    if (r.skipped())
        return verdict::skipped;
    if (r.passed())
        return verdict::passed;
    // An error outranks failures: a unit with two failed assertions and one exception gets the
    // verdict error, and write_testcase then writes all three entries as error elements.
    bool const has_error =
        std::any_of(log->assertion_entries.begin(), log->assertion_entries.end(),
                    [](entry_t const& e) { return e.kind == entry_t::kind_error; });
    return has_error || r.timed_out() ? verdict::error : verdict::failure;
}

// A suite becomes a testcase of its own only if something failed in its own log, such as a
// fixture; write_testcase drops the others.
bool junit_result_helper::test_suite_start(test_suite const& ts) {
    test_results const& r = results_collector_t::instance().results(ts.id);
    if (!r.skipped()) {
        if (junit_log_helper const* log = find_log(ts.id))
            write_testcase(ts, *log, r, verdict_of(ts, log, r));
    }
    return true;
}

void junit_result_helper::visit(test_case const& tc) {
    test_results const& r = results_collector_t::instance().results(tc.id);
    junit_log_helper const* log = find_log(tc.id);
    verdict const v = verdict_of(tc, log, r);
    if (log != nullptr) {
        write_testcase(tc, *log, r, v);
        return;
    }
    // A case without a log is written as well, so that the totals cover it. An aborted one gets a
    // made-up entry, because the error element is built from entries.
    junit_log_helper never_started;
    if (v == verdict::error) {
        entry_t entry;
        entry.message = "test case aborted before it started";
        entry.type = "aborted";
        entry.kind = entry_t::kind_error;
        never_started.assertion_entries.push_back(std::move(entry));
    }
    write_testcase(tc, never_started, r, v);
}

// Must run after the whole tree was visited, since only then are the counts complete. The number
// of tests is the sum of the four verdicts, including the testcases written for suites.
void junit_result_helper::write_header(test_results const& r) {
    m_stream << "<testsuite";
    std::size_t const* const n = m_counts;
    write_number(m_stream, "tests", n[0] + n[1] + n[2] + n[3]);
    write_number(m_stream, "skipped", n[static_cast<int>(verdict::skipped)]);
    write_number(m_stream, "errors", n[static_cast<int>(verdict::error)]);
    write_number(m_stream, "failures", n[static_cast<int>(verdict::failure)]);
    write_number(m_stream, "id", m_id++);
    write_attribute(m_stream, "name", sanitized_name(m_ts.name));
    write_time(m_stream, r.duration_microseconds);
    m_stream << '>' << std::endl;
    if (m_display_build_info) {
        m_stream << "<properties>\n"
                    "<property name=\"platform\" value=\"" QUILL_PLATFORM_NAME "\" />\n"
                    "<property name=\"compiler\" value=\"" QUILL_COMPILER_NAME "\" />\n"
                    "<property name=\"stl\" value=\"" QUILL_STDLIB_NAME "\" />\n"
                    "<property name=\"quill\" value=\"";
        xml::write_attribute(m_stream, QUILL_VERSION_STRING);
        m_stream << "\" />\n</properties>\n";
    }
}

void junit_result_helper::test_suite_finish(test_suite const& ts) {
    // The document has a single testsuite. Suites below it show up only in the class names of
    // their cases, so their end writes nothing.
    if (&ts != &m_ts)
        return;
    // The order is that of the document: the header with the final counts, the buffered testcases,
    // the runner's own output, then the closing tag.
    write_header(results_collector_t::instance().results(ts.id));
    m_stream << m_cases.str();
    // What was logged outside every unit; without results there is no
    // standard error part.
    write_system_out(nullptr, m_runner_log, false);
    m_stream << "</testsuite>";
}

void junit_result_helper::write_testcase(test_unit const& tu, junit_log_helper const& log,
                                         test_results const& r, verdict v) {
    std::size_t assertions = 0;
    if (tu.type == type_suite) {
        // For a suite only the recorded failures and errors count as assertions. Without any, no
        // element is written.
        assertions = static_cast<std::size_t>(
            std::count_if(log.assertion_entries.begin(), log.assertion_entries.end(),
                          [](entry_t const& e) { return e.kind != entry_t::kind_info; }));
        if (assertions == 0)
            return;
    } else {
        // The first counter is widened before the addition, so the sum is not limited to the
        // counters' own type.
        assertions = std::size_t{r.assertions_passed} + r.assertions_failed;
    }
    // Counted after the early return above, so that the totals in the header match the elements
    // written.
    ++m_counts[static_cast<int>(v)];

    std::string name;
    std::string class_name;
    if (&tu == &m_ts) {
        name = "quill_test";
    } else {
        junit_identity const identity = identity_of(tu, m_ts.id);
        name = identity.name;
        class_name = identity.class_name;
        if (tu.type == type_suite) {
            // The suffix marks the suite's own work: a suite "db" is written as
            // "db-setup-teardown", or as "db-timed-execution" when it timed out.
            name += r.timed_out() ? "-timed-execution" : "-setup-teardown";
        } else {
            // Computed for the first case written and then kept, since it looks at every
            // registered case.
            if (!m_names_ready) {
                m_distinct_names = distinct_case_names(m_ts);
                m_names_ready = true;
            }
            auto const renamed = m_distinct_names.find(tu.id);
            if (renamed != m_distinct_names.end())
                name = renamed->second;
        }
    }

    std::ostream& os = m_cases;
    os << "<testcase";
    write_number(os, "assertions", assertions);
    if (!class_name.empty())
        write_attribute(os, "classname", class_name);
    write_attribute(os, "name", name);
    write_time(os, r.duration_microseconds);
    os << '>' << std::endl;

    bool const skipped = v == verdict::skipped;
    if (v == verdict::failure || v == verdict::error) {
        char const* const element = v == verdict::failure ? "failure" : "error";
        for (entry_t const& e : log.assertion_entries) {
            // Infos do not make a failure; write_system_out prints them instead.
            if (e.kind == entry_t::kind_info)
                continue;
            os << '<' << element;
            write_attribute(os, "message", e.message);
            write_attribute(os, "type", e.type);
            os << '>';
            if (!e.output.empty()) {
                xml::cdata_writer cdata;
                os << "<![CDATA[";
                cdata.write(os, "\n");
                cdata.write(os, e.output);
                os << "]]>";
            }
            os << "</" << element << '>';
        }
    } else if (skipped) {
        os << "<skipped/>" << std::endl;
    }

    // Failures within the allowance of a passing unit are kept as text.
    write_system_out(&tu, log, skipped, v == verdict::passed);
    write_system_err(&tu, &r, log);
    os << "</testcase>" << std::endl;
}

// Lists the unit and its ancestors up to the first one with a log, which is where the reason was
// recorded. For a case "t" in a skipped suite "s" that gives a line for "t", a line for "s" and
// the reason of "s". The walk stops before the document's top suite, and if it finds no log the
// reason line is missing.
std::vector<std::string> junit_result_helper::disabled_chain(test_unit const& tu) const {
    std::vector<std::string> chain{"Test case disabled because of the following chain of "
                                   "decision:\n"};
    junit_log_helper const* stopped_at = nullptr;
    for (test_unit const* u = &tu; u != nullptr && u != &m_ts;) {
        chain.push_back("- disabled test unit: '" + full_name_on_one_line(*u) + "'\n");
        stopped_at = find_log(u->id);
        if (stopped_at != nullptr)
            break;
        u = u->parent_id == invalid_unit_id ? nullptr : &framework::get(u->parent_id, type_any);
    }
    if (stopped_at != nullptr)
        chain.push_back("- reason: '" + stopped_at->skipping_reason + "'");
    return chain;
}

// A null unit stands for the runner's log. Its text goes straight to the document's stream, as the
// buffered cases have been written by then; a unit's text goes to the buffer, inside its testcase.
void junit_result_helper::write_system_out(test_unit const* tu, junit_log_helper const& log,
                                           bool skipped, bool passed) {
    text_element out(tu == nullptr ? m_stream : m_cases, "system-out");
    if (skipped && tu != nullptr)
        for (std::string const& text : disabled_chain(*tu))
            out.add(text);
    for (std::string const& text : log.system_out)
        out.add(text);
    // With a failed verdict only the infos are printed here, because write_testcase has already
    // put the other entries into failure or error elements.
    for (entry_t const& e : log.assertion_entries)
        if (e.kind == entry_t::kind_info || passed)
            out.add(e.output);
    out.add(log.captured_out);
    out.close();
}

void junit_result_helper::write_system_err(test_unit const* tu, test_results const* r,
                                           junit_log_helper const& log) {
    if (r == nullptr || tu == nullptr)
        return;
    // A passed or skipped unit shows only its captured error output, and has no element if there
    // was none.
    if (r->skipped() || r->passed()) {
        text_element err(m_cases, "system-err");
        err.add(log.captured_err);
        err.close();
        return;
    }
    // A failed unit names itself first, a case with its file and line, so that the element is
    // there even without captured output.
    std::string text = "Failures detected in:\n";
    if (tu->type == type_case) {
        text += "- test case: " + full_name_on_one_line(*tu);
        if (!tu->description.empty())
            text += " '" + tu->description + "'";
        cstring const file = file_base_name(tu->file);
        text += "\n- file: ";
        text.append(file.begin(), file.end());
        text += "\n- line: " + std::to_string(tu->line) + "\n";
    } else if (tu == &m_ts) {
        text += " quill.test global setup/teardown\n";
    } else {
        text += "- test suite: " + full_name_on_one_line(*tu) + "\n";
    }
    text_element err(m_cases, "system-err");
    err.add(text);
    err.add(log.captured_err);
    err.close();
}

} // namespace quill::unit_test::output
