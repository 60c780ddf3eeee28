/*
 * Writes the test log as readable text, line by line, while the tests run. log_start settles
 * whether colour is used, and the later calls that colour their text read that flag. A log entry
 * is spread over several calls: log_entry_start writes the location, opens a colour and prints a
 * label, log_entry_value adds text, and log_entry_finish closes the colour and ends the line.
 * m_color_state carries the colour data from the first of these calls to the last, so they must
 * come in that order.
 */
#include <quill/test/output/compiler_log_formatter.hpp>

#include <quill/detail/build_info.hpp>
#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_parameters.hpp>
#include <quill/test/utils/setcolor.hpp>

#include "test/framework_state.hpp"

#include <ostream>
#include <string>

namespace quill::unit_test::output {

namespace {

using utils::scoped_color;

// Written in place of a unit name while no test runs.
void write_current_unit_name(std::ostream& os) {
    // The pointer can be null, so it is tested below before full_name() is called on it; a running
    // test alone is not enough.
    test_unit const* tu =
        framework::impl::unit_of_checks(framework::impl::framework_state::instance());
    if (framework::test_in_progress() && tu != nullptr)
        os << tu->full_name();
    else
        os << "Test setup";
}

void open_entry_color(std::ostream& os, bool enabled, utils::text_attr attr,
                      utils::text_color color, std::uint16_t& cell) {
    // The scope object ends with this function, but the colour has to last until log_entry_finish.
    // What is needed to close it is therefore kept in the caller's cell, which outlives this call.
    utils::color_scope scope(enabled, attr, color, utils::color_current, &cell);
    os << scope;
}

} // namespace

void compiler_log_formatter::log_start(std::ostream& os, unsigned long test_cases_amount) {
    // Colour is on unless the parameter was given and says otherwise; has() is asked first so that
    // get() is only used on a parameter that is present.
    m_color_output = runtime_config::has(runtime_config::qtrt_color_output)
                         ? runtime_config::get<bool>(runtime_config::qtrt_color_output)
                         : true;
    // Prints nothing for zero cases, "Running 1 test case..." for one and "Running 3 test
    // cases..." for three.
    if (test_cases_amount > 0) {
        os << "Running " << test_cases_amount << " test "
           << (test_cases_amount > 1 ? "cases" : "case") << "...\n";
    }
}

void compiler_log_formatter::log_finish(std::ostream& os) {
    os.flush();
}

void compiler_log_formatter::log_build_info(std::ostream& os, bool log_build_info) {
    if (!log_build_info)
        return;
    os << "Platform: " << QUILL_PLATFORM_NAME << '\n'
       << "Compiler: " << QUILL_COMPILER_NAME << '\n'
       << "STL     : " << QUILL_STDLIB_NAME << '\n'
       << "Quill   : " << QUILL_VERSION_MAJOR << '.' << QUILL_VERSION_MINOR << '.'
       << QUILL_VERSION_PATCH << '\n';
    os.flush();
}

void compiler_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    // Declared before the prefix is written, so the location is coloured too. In
    // log_exception_start and log_entry_start the prefix comes first and stays uncoloured.
    scoped_color color(os, m_color_output, utils::attr_bright, utils::color_blue);
    print_prefix(os, tu.file, tu.line);
    os << "Entering test " << tu.type_name << " \"" << tu.name << "\"" << '\n';
    os.flush();
}

void compiler_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu,
                                              unsigned long elapsed) {
    scoped_color color(os, m_color_output, utils::attr_bright, utils::color_blue);
    print_prefix(os, tu.file, tu.line);
    os << "Leaving test " << tu.type_name << " \"" << tu.name << "\"";
    // The time is in microseconds and is left out when it is zero. Only whole milliseconds are
    // shortened: 3000 gives "3ms", while 1500 stays "1500us", so no digits are lost to the
    // division.
    if (elapsed > 0) {
        os << "; testing time: ";
        if (elapsed % 1000 == 0)
            os << elapsed / 1000 << "ms";
        else
            os << elapsed << "us";
    }
    os << '\n';
    os.flush();
}

void compiler_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu,
                                               cstring reason) {
    scoped_color color(os, m_color_output, utils::attr_bright, utils::color_yellow);
    print_prefix(os, tu.file, tu.line);
    os << "Test " << tu.type_name << " \"" << tu.full_name() << "\""
       << " is skipped because " << reason << '\n';
    os.flush();
}

void compiler_log_formatter::log_exception_start(std::ostream& os,
                                                 log_checkpoint_data const& checkpoint,
                                                 execution_exception const& ex) {
    execution_exception::location const& origin = ex.origin();
    // Writes nothing if the origin has no file name, and the message then starts the line.
    print_prefix(os, origin.file, origin.line);
    {
        // The inner block ends the red colour before the checkpoint part below opens its own.
        scoped_color color(os, m_color_output, utils::attr_underline, utils::color_red);
        os << "fatal error: in \"";
        // Names the function that raised the error if it is known, and otherwise the test unit
        // being run.
        if (!origin.function.empty())
            os << origin.function;
        else
            write_current_unit_name(os);
        os << "\": " << ex.message();
    }
    // An empty file name means there is no checkpoint to show. The line break is written here
    // only, because the one that ends the whole message is left to log_exception_finish.
    if (!checkpoint.m_file_name.empty()) {
        os << '\n';
        print_prefix(os, checkpoint.m_file_name, checkpoint.m_line);
        scoped_color color(os, m_color_output, utils::attr_bright, utils::color_cyan);
        os << "last checkpoint";
        if (!checkpoint.m_message.empty())
            os << ": " << checkpoint.m_message;
    }
}

void compiler_log_formatter::log_exception_finish(std::ostream& os) {
    os << '\n';
    os.flush();
}

void compiler_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                             log_entry_types kind) {
    switch (kind) {
    case entry_info:
        print_prefix(os, entry.m_file_name, entry.m_line);
        open_entry_color(os, m_color_output, utils::attr_bright, utils::color_green, m_color_state);
        os << "info: ";
        break;
    case entry_message:
        // Messages get neither a location nor a label, only the colour, so the user's text stands
        // alone on its line.
        open_entry_color(os, m_color_output, utils::attr_bright, utils::color_cyan, m_color_state);
        break;
    case entry_warning:
        print_prefix(os, entry.m_file_name, entry.m_line);
        open_entry_color(os, m_color_output, utils::attr_bright, utils::color_yellow,
                         m_color_state);
        os << "warning: in \"";
        write_current_unit_name(os);
        os << "\": ";
        break;
    case entry_error:
        print_prefix(os, entry.m_file_name, entry.m_line);
        open_entry_color(os, m_color_output, utils::attr_bright, utils::color_red, m_color_state);
        os << "error: in \"";
        write_current_unit_name(os);
        os << "\": ";
        break;
    case entry_fatal_error:
        print_prefix(os, entry.m_file_name, entry.m_line);
        open_entry_color(os, m_color_output, utils::attr_underline, utils::color_red,
                         m_color_state);
        os << "fatal error: in \"";
        write_current_unit_name(os);
        os << "\": ";
        break;
    }
}

void compiler_log_formatter::log_entry_value(std::ostream& os, cstring value) {
    os << value;
}

void compiler_log_formatter::log_entry_value(std::ostream& os, lazy_ostream const& value) {
    os << value;
}

void compiler_log_formatter::log_entry_finish(std::ostream& os) {
    // Closes the colour opened by open_entry_color, using the state saved in m_color_state. The
    // flag passed is simply true because the condition has already been tested.
    if (m_color_output)
        os << utils::color_scope::closing(true, &m_color_state);
    os << '\n';
    os.flush();
}

// Each context piece starts with a line break instead of ending with one, since the break after
// the last piece comes from the call that finishes the entry or exception.
void compiler_log_formatter::entry_context_start(std::ostream& os, log_level level) {
    if (level == level_message)
        os << "\n[context:";
    else if (level == level_success)
        os << "\nAssertion"
           << " occurred in a following context:";
    else
        os << "\nFailure"
           << " occurred in a following context:";
}

void compiler_log_formatter::log_entry_context(std::ostream& os, log_level, cstring context) {
    os << "\n    " << context;
}

void compiler_log_formatter::entry_context_finish(std::ostream& os, log_level level) {
    // Only level_message opened a bracket in entry_context_start, so both calls must be given the
    // same level for the brackets to match.
    if (level == level_message)
        os << "]";
    os.flush();
}

void compiler_log_formatter::print_prefix(std::ostream& os, cstring file_name, std::size_t line) {
    // Entries without a file get no prefix at all rather than an empty "(0): ". With a file,
    // "a.cpp" and 12 give "a.cpp(12): ".
    if (file_name.empty())
        return;
    os << file_name << '(' << line << "): ";
}

} // namespace quill::unit_test::output
