// The human-readable formatter line by line, the dispatcher's routing and
// configuration rules, and the logger configuration from parameters.
#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/output/compiler_log_formatter.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include "minitest.hpp"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quill::unit_test;
using quill::cstring;
using quill::execution_exception;

namespace {

// An empty body is enough: the test cases built on it are passed to formatters and are not run
// here.
void nothing() {}

// Test cases are owned by the framework once constructed.
test_case& declared_case() {
    // Built on the first call and shared by later ones. The file name and line given here are the
    // "a.cpp(3)" prefix in the expected texts below.
    static test_case* tc = new test_case("tc", "a.cpp", 3, &nothing);
    return *tc;
}

test_case& case_without_file() {
    // This constructor gets no file or line, which lets a test check that the location prefix is
    // left out.
    static test_case* tc = new test_case("nameless", &nothing);
    return *tc;
}

execution_exception failure(execution_exception::failure_code code, char const* function = "") {
    return execution_exception(code, "boom", execution_exception::location("f.cpp", 5, function));
}

// Returns the text of one complete entry. The calls must come in the order start, value, finish;
// the fresh formatter and stream keep one kind of entry from affecting the next.
std::string entry(log_entry_data const& data, unit_test_log_formatter::log_entry_types kind) {
    output::compiler_log_formatter f;
    std::ostringstream os;
    f.log_entry_start(os, data, kind);
    f.log_entry_value(os, cstring("text"));
    f.log_entry_finish(os);
    return os.str();
}

// Records what the dispatcher hands a custom format.
struct recording_formatter final : output::compiler_log_formatter {
    // Replaces just the opening line and inherits the rest, so "start 2" in the output proves that
    // this formatter ran and not the built-in one.
    void log_start(std::ostream& os, unsigned long n) override { os << "start " << n << '\n'; }
};

// Plays the part of a command line: parses the arguments, then sets up the loggers from them. The
// strings are taken by value because argv points into them and they must live until both calls are
// done.
void configure_from(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("module")};
    for (auto& a : args)
        argv.push_back(a.data());
    // The argument vector ends with a null pointer, as main's does, and argc leaves it out: for
    // one argument the vector holds three pointers and argc is 2.
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    runtime_config::init(argc, argv.data());
    // Reads the parameters that init has just stored, so the two calls cannot be swapped.
    framework::impl::setup_loggers();
}

// Turns a refused configuration into its message, which is copied before the exception object goes
// away. Only setup_error is caught; another exception would leave the function and show up in the
// calling case.
std::string setup_error_of(std::vector<std::string> args) {
    try {
        configure_from(std::move(args));
    } catch (framework::setup_error const& e) {
        return e.what();
    }
    // A text that differs from the expected messages, so a setup that wrongly succeeds fails the
    // comparison.
    return "no error";
}

} // namespace

// Zero cases give no line at all, and one case gives the singular form.
MINITEST_CASE(log_start_names_the_number_of_cases) {
    struct row {
        unsigned long n;
        char const* text;
    } const rows[] = {{0, ""}, {1, "Running 1 test case...\n"}, {2, "Running 2 test cases...\n"}};
    for (row const& r : rows) {
        output::compiler_log_formatter f;
        std::ostringstream os;
        f.log_start(os, r.n);
        MINITEST_CHECK_EQUAL(os.str(), r.text);
    }
}

// Elapsed times are in microseconds. A whole number of milliseconds is shown as such, so 2000
// gives 2ms, while 2500 stays 2500us. Zero drops the testing time altogether.
MINITEST_CASE(unit_lines_and_testing_times) {
    struct row {
        unsigned long elapsed;
        char const* text;
    } const rows[] = {{2000, "a.cpp(3): Leaving test case \"tc\"; testing time: 2ms\n"},
                      {2500, "a.cpp(3): Leaving test case \"tc\"; testing time: 2500us\n"},
                      {0, "a.cpp(3): Leaving test case \"tc\"\n"}};
    for (row const& r : rows) {
        output::compiler_log_formatter f;
        std::ostringstream os;
        f.test_unit_finish(os, declared_case(), r.elapsed);
        MINITEST_CHECK_EQUAL(os.str(), r.text);
    }
    output::compiler_log_formatter f;
    std::ostringstream os;
    f.test_unit_start(os, declared_case());
    f.test_unit_start(os, case_without_file());
    f.test_unit_skipped(os, declared_case(), "disabled");
    f.test_unit_skipped(os, declared_case());
    f.test_unit_aborted(os, declared_case());
    f.test_unit_timed_out(os, declared_case());
    // Six calls give three lines: a skip without a reason, an abort and a timeout write nothing in
    // this format. The nameless case has no file, so its line starts without a location.
    MINITEST_CHECK_EQUAL(os.str(), "a.cpp(3): Entering test case \"tc\"\n"
                                   "Entering test case \"nameless\"\n"
                                   "a.cpp(3): Test case \"tc\" is skipped because disabled\n");
}

MINITEST_CASE(exception_lines_with_and_without_checkpoint) {
    output::compiler_log_formatter f;
    log_checkpoint_data checkpoint;
    struct row {
        char const* function;
        char const* checkpoint_file;
        char const* checkpoint_message;
        char const* text;
    } const rows[] = {
        {"", "", "", "f.cpp(5): fatal error: in \"Test setup\": boom\n"},
        {"run()", "", "", "f.cpp(5): fatal error: in \"run()\": boom\n"},
        {"", "c.cpp", "",
         "f.cpp(5): fatal error: in \"Test setup\": boom\nc.cpp(9): last checkpoint\n"},
        {"", "c.cpp", "here",
         "f.cpp(5): fatal error: in \"Test setup\": boom\nc.cpp(9): last checkpoint: here\n"}};
    // The checkpoint object is shared by the rows, so its fields are set anew each time. Its line
    // is 9 even where the file name is empty; the empty name alone suppresses the checkpoint line.
    for (row const& r : rows) {
        checkpoint.m_file_name = r.checkpoint_file;
        checkpoint.m_line = 9;
        checkpoint.m_message = r.checkpoint_message;
        std::ostringstream os;
        f.log_exception_start(os, checkpoint,
                              failure(execution_exception::uncaught_exception, r.function));
        f.log_exception_finish(os);
        MINITEST_CHECK_EQUAL(os.str(), r.text);
    }
}

// No test case is running, so "Test setup" stands in for the unit name. An info entry has a
// location but no unit name, and a message has neither.
MINITEST_CASE(entry_kinds_outside_a_test) {
    log_entry_data data;
    data.m_file_name = "e.cpp";
    data.m_line = 4;
    using f = unit_test_log_formatter;
    MINITEST_CHECK_EQUAL(entry(data, f::entry_info), "e.cpp(4): info: text\n");
    MINITEST_CHECK_EQUAL(entry(data, f::entry_message), "text\n");
    MINITEST_CHECK_EQUAL(entry(data, f::entry_warning),
                         "e.cpp(4): warning: in \"Test setup\": text\n");
    MINITEST_CHECK_EQUAL(entry(data, f::entry_error), "e.cpp(4): error: in \"Test setup\": text\n");
    MINITEST_CHECK_EQUAL(entry(data, f::entry_fatal_error),
                         "e.cpp(4): fatal error: in \"Test setup\": text\n");
}

// The three listings go to one stream and are compared as a whole. The level picks the heading,
// and only the message listing is enclosed in brackets, so its finish call has to write the
// closing one.
MINITEST_CASE(context_listing_texts) {
    output::compiler_log_formatter f;
    std::ostringstream os;
    for (log_level level : {level_message, level_success, level_error}) {
        f.entry_context_start(os, level);
        f.log_entry_context(os, level, "frame");
        f.entry_context_finish(os, level);
    }
    MINITEST_CHECK_EQUAL(os.str(), "\n[context:\n    frame]"
                                   "\nAssertion occurred in a following context:\n    frame"
                                   "\nFailure occurred in a following context:\n    frame");
}

// The platform, compiler and library values differ between machines, so just their labels are
// looked for. The version line is compared in full and has to change with the library version.
MINITEST_CASE(build_information_block) {
    output::compiler_log_formatter f;
    std::ostringstream off, on;
    f.log_build_info(off, false);
    f.log_build_info(on, true);
    MINITEST_CHECK_EQUAL(off.str(), "");
    std::string const text = on.str();
    MINITEST_CHECK(text.find("Platform: ") == 0);
    MINITEST_CHECK(text.find("\nCompiler: ") != std::string::npos);
    MINITEST_CHECK(text.find("\nSTL     : ") != std::string::npos);
    MINITEST_CHECK(text.find("\nQuill   : 0.1.0\n") != std::string::npos);
}

// Colour output is on by default, but a string stream is never coloured.
MINITEST_CASE(colour_never_reaches_a_string_stream) {
    output::compiler_log_formatter f;
    std::ostringstream os;
    f.log_start(os, 1);
    f.test_unit_start(os, declared_case());
    log_entry_data data;
    f.log_entry_start(os, data, unit_test_log_formatter::entry_error);
    f.log_entry_finish(os);
    // ESC is the byte that opens a terminal colour sequence, so finding none covers every colour
    // and style at once.
    MINITEST_CHECK(os.str().find('\033') == std::string::npos);
}

// ---- the dispatcher ------------------------------------------------------------

MINITEST_CASE(default_configuration) {
    // The dispatcher is one object shared by all cases. This one holds only while nothing has
    // changed it yet, which is why it stands first and why the later ones restore level and
    // stream.
    unit_test_log_t& log = unit_test_log_t::instance();
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cout);
    MINITEST_CHECK(log.get_formatter(format_hrf) != nullptr);
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_error);
    MINITEST_CHECK(log.get_formatter(format_custom) == nullptr);
    MINITEST_CHECK(log.get_stream(format_custom) == nullptr);
}

MINITEST_CASE(threshold_changes) {
    unit_test_log_t& log = unit_test_log_t::instance();
    // An invalid level is refused: the call returns level_invalid and, as the next check shows,
    // leaves the threshold alone.
    MINITEST_CHECK_EQUAL(log.set_threshold_level(level_invalid), level_invalid);
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_error);
    // The smallest previous threshold of all slots: the JUnit logger always
    // keeps level_success.
    MINITEST_CHECK_EQUAL(log.set_threshold_level(level_warning), level_success);
    MINITEST_CHECK_EQUAL(log.set_threshold_level(format_hrf, level_invalid), level_invalid);
    // The form with a format returns the previous level of that format alone. This is still
    // level_warning from the call for all formats, because the invalid level in between was
    // refused.
    MINITEST_CHECK_EQUAL(log.set_threshold_level(format_hrf, level_error), level_warning);
    // No custom formatter is installed, so there is no threshold to return and the answer is
    // level_nothing.
    MINITEST_CHECK_EQUAL(log.set_threshold_level(format_custom, level_error), level_nothing);
}

MINITEST_CASE(entry_written_only_at_or_above_the_threshold) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::ostringstream os;
    log.set_stream(os);
    log.set_format(format_hrf);
    // The same entry is sent twice. At level_error it is dropped and at level_success it is
    // written, so the stream ends up with one line, with the backslash in the file name turned
    // into a slash.
    for (log_level threshold : {level_error, level_success}) {
        log.set_threshold_level(threshold);
        log.configure();
        log << log::begin("dir\\x.cpp", 1) << level_success << cstring("passed") << log::end();
    }
    MINITEST_CHECK_EQUAL(os.str(), "dir/x.cpp(1): info: passed\n");
    log.set_threshold_level(level_error);
    // The dispatcher keeps the address of the stream, so it must be pointed elsewhere before the
    // local stream is destroyed.
    log.set_stream(std::cout);
}

// The entry stays open from its value up to log::end(). The format, threshold and stream calls
// made in between must all be without effect, and the threshold call reports this by returning
// level_invalid for a valid level.
MINITEST_CASE(configuration_refused_while_an_entry_is_open) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::ostringstream os;
    log.set_stream(os);
    log.configure();
    log << log::begin("x.cpp", 1) << level_error << cstring("open");
    log.set_format(format_custom);
    MINITEST_CHECK_EQUAL(log.set_threshold_level(level_success), level_invalid);
    log.set_stream(std::cerr);
    log << cstring(" and closed") << log::end();
    log.configure();
    // A second entry after the first has closed shows that the refused changes were dropped, not
    // put off: it still goes to the same stream in the same format.
    log << log::begin("x.cpp", 2) << level_error << cstring("still here") << log::end();
    MINITEST_CHECK_EQUAL(os.str(), "x.cpp(1): error: in \"Test setup\": open and closed\n"
                                   "x.cpp(2): error: in \"Test setup\": still here\n");
    log.set_stream(std::cout);
}

// The failure code decides the level at which an exception is logged. The rows sit on both sides
// of a boundary: with the threshold at level_system_error, 205 is not written and 206 is; at
// level_fatal_error the same holds for 215 and 216.
MINITEST_CASE(exception_levels_by_failure_code) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::ostringstream os;
    log.set_stream(os);
    struct row {
        log_level threshold;
        execution_exception::failure_code code;
        bool written;
    } const rows[] = {
        {level_system_error, execution_exception::failure_code(205), false},
        {level_system_error, execution_exception::failure_code(206), true},
        {level_fatal_error, execution_exception::failure_code(215), false},
        {level_fatal_error, execution_exception::failure_code(216), true},
        {level_cpp_exception, execution_exception::failure_code(200), true},
    };
    for (row const& r : rows) {
        log.set_threshold_level(r.threshold);
        log.configure();
        // Clears the text of the row before, so that an empty stream means this exception was not
        // written.
        os.str("");
        log.exception_caught(failure(r.code));
        MINITEST_CHECK_EQUAL(!os.str().empty(), r.written);
    }
    log.set_threshold_level(level_error);
    log.set_stream(std::cout);
}

MINITEST_CASE(a_logger_at_level_nothing_is_never_active) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::ostringstream os;
    log.set_stream(os);
    log.set_threshold_level(level_nothing);
    log.test_start(3, 1);
    log.test_finish();
    MINITEST_CHECK_EQUAL(os.str(), "");
    // The same stream and the same call now give the opening line, so the silence before came from
    // the level and not from the setup.
    log.set_threshold_level(level_error);
    log.test_start(3, 1);
    MINITEST_CHECK_EQUAL(os.str(), "Running 3 test cases...\n");
    log.set_stream(std::cout);
}

// A custom formatter starts with the stream and level of the human-readable one, so both are set
// to values other than the defaults before it is installed.
MINITEST_CASE(custom_formatter_takes_the_reference_stream_and_level) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::ostringstream os;
    log.set_format(format_hrf);
    log.set_stream(format_hrf, os);
    log.set_threshold_level(format_hrf, level_warning);
    auto* custom = new recording_formatter;
    log.set_formatter(custom);
    MINITEST_CHECK(log.get_formatter(format_custom) == custom);
    MINITEST_CHECK_EQUAL(custom->get_log_level(), level_warning);
    MINITEST_CHECK(log.get_stream(format_custom) == &os);
    log.test_start(2, 1);
    // The line "Running 2 test cases..." is absent: installing the custom formatter has also taken
    // the built-in one out of use.
    MINITEST_CHECK_EQUAL(os.str(), "start 2\n");

    // Removing the custom logger while it is active leaves nothing behind
    // that the next entry could reach.
    log.add_formatter(nullptr);
    MINITEST_CHECK(log.get_formatter(format_custom) == nullptr);
    // The entry has a level above the threshold, so it can be missing from the stream only because
    // no logger is left to write it.
    log << log::begin("x.cpp", 1) << level_fatal_error << cstring("nobody listens") << log::end();
    MINITEST_CHECK_EQUAL(os.str(), "start 2\n");

    // Brings the built-in format back into use for the later cases, since the removal above left
    // no logger listening.
    log.set_format(format_hrf);
    log.set_threshold_level(level_error);
    log.set_stream(std::cout);
    log.configure();
}

// ---- configuration from parameters ------------------------------------------------

MINITEST_CASE(logger_definition_errors) {
    // Logger names are case-sensitive: the lower-case form of a valid name is refused.
    MINITEST_CHECK_EQUAL(setup_error_of({"--logger=hrf"}),
                         "Unable to determine the logger type from 'hrf'. Possible choices are: "
                         "HRF, CLF, XML, JUNIT");
    // A colon separates definitions. The first one here is valid, and the message quotes the whole
    // of the second, not just the wrong level in it.
    MINITEST_CHECK_EQUAL(setup_error_of({"--logger=HRF,warning:CLF,verbose"}),
                         "Unable to determine the log level from 'CLF,verbose'. Possible choices "
                         "are: all, success, test_suite, unit_scope, message, warning, error, "
                         "cpp_exception, system_error, fatal_error, nothing");
    framework::impl::release_log_sinks();
}

MINITEST_CASE(logger_definition_levels_and_sinks) {
    unit_test_log_t& log = unit_test_log_t::instance();
    // A definition without a level keeps the one already set. Warning is used because it differs
    // from the default, error, so a reset would be noticed.
    log.set_threshold_level(format_hrf, level_warning);
    configure_from({"--logger=HRF"});
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_warning);
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cout);

    configure_from({"--logger=CLF,message,stderr"});
    // CLF is reached through the format_hrf slot, so its definition changes the level and the
    // stream seen there.
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_message);
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cerr);

    // Releasing the sinks puts the loggers back on standard output.
    framework::impl::release_log_sinks();
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cout);

    // The plain parameters are ignored when a logger definition is given.
    configure_from({"--log_level=all", "--logger=HRF,fatal_error"});
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_fatal_error);
    framework::impl::release_log_sinks();
}

MINITEST_CASE(log_level_format_and_sink_parameters) {
    unit_test_log_t& log = unit_test_log_t::instance();
    configure_from({"--log_level=test_suite", "--log_sink=stderr"});
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_test_suite);
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cerr);
    framework::impl::release_log_sinks();
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cout);

    // With no parameters at all the level returns to level_error and does not stay at
    // level_test_suite from the setup before, unlike a --logger definition that leaves the level
    // out.
    configure_from({});
    MINITEST_CHECK_EQUAL(log.get_formatter(format_hrf)->get_log_level(), level_error);
    framework::impl::release_log_sinks();
}

// Colour asked for, log written to a file: the file holds the plain text.
MINITEST_CASE(a_log_file_gets_no_colour_codes) {
    unit_test_log_t& log = unit_test_log_t::instance();
    // A relative name, so the file is created in the working directory of the test run; the test
    // leaves it there.
    char const* const file_name = "log_formatter_colour.log";
    configure_from({"--logger=HRF,all," + std::string(file_name), "--color_output=yes"});
    MINITEST_CHECK(log.get_stream(format_hrf) != &std::cout);
    log.test_start(1, 1);
    log.test_unit_start(declared_case());
    log << log::begin("x.cpp", 1) << level_error << cstring("failed") << log::end();
    log << log::begin("x.cpp", 2) << level_message << cstring("note") << log::end();
    log.test_unit_finish(declared_case(), 1500);
    log.test_finish();
    // The sinks are released before the file is read, so that text still held in the stream's
    // buffer has reached it.
    framework::impl::release_log_sinks();
    MINITEST_CHECK(log.get_stream(format_hrf) == &std::cout);

    std::ifstream file(file_name);
    std::stringstream text;
    text << file.rdbuf();
    // The elapsed 1500 is not a whole number of milliseconds, so it is shown in microseconds.
    MINITEST_CHECK_EQUAL(text.str(), "Running 1 test case...\n"
                                     "a.cpp(3): Entering test case \"tc\"\n"
                                     "x.cpp(1): error: in \"Test setup\": failed\n"
                                     "note\n"
                                     "a.cpp(3): Leaving test case \"tc\"; testing time: 1500us\n");
    log.set_threshold_level(level_error);
}

MINITEST_CASE(formats_this_build_lacks_fail_the_setup) {
    // Checked only in a build without the JUnit formatter. JUNIT is still a known name there, so
    // the error is the general setup error and not the one about an undetermined logger type.
    if (unit_test_log_t::instance().get_formatter(format_junit) == nullptr)
        MINITEST_CHECK_EQUAL(setup_error_of({"--logger=JUNIT"}), "Logger setup error");
    framework::impl::release_log_sinks();
}

MINITEST_MAIN()
