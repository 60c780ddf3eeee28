// The framework's configuration run: defaults, the three sources and their
// precedence, help/usage/version ending the run, and the stream holder.
#include "minitest.hpp"

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ut = quill::unit_test;
namespace rc = quill::unit_test::runtime_config;

namespace {

// Runs the configuration with "module" and `tokens`; returns what argv kept.
std::vector<std::string> configure(std::vector<std::string> tokens) {
    // Stands for argv[0]; the version and help texts checked below quote this name.
    tokens.insert(tokens.begin(), "module");
    std::vector<char*> argv;
    for (std::string& t : tokens)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(tokens.size());
    // init lowers argc to the number of tokens it leaves in argv, so the range returned below
    // holds neither consumed arguments nor the null pointer.
    rc::init(argc, argv.data());
    // Builds new strings from the pointers, so the result does not depend on tokens, which ends
    // with this call.
    return std::vector<std::string>(argv.begin(), argv.begin() + argc);
}

// The result code of a run that ends with nothing_to_test, -1 otherwise, and
// what it wrote to the standard error stream.
int ended_with(std::vector<std::string> const& tokens, std::string& err) {
    std::ostringstream os;
    // Help and error texts go to std::cerr; its buffer is put back before os, which holds the
    // replacement, is destroyed.
    std::streambuf* const saved = std::cerr.rdbuf(os.rdbuf());
    // Stays -1 when the configuration returns normally, which no expected code in the rows equals.
    int code = -1;
    try {
        configure(tokens);
    } catch (ut::framework::nothing_to_test const& e) {
        code = e.result_code;
    }
    std::cerr.rdbuf(saved);
    err = os.str();
    return code;
}

// A null value removes the variable.
void set_variable(char const* name, char const* value) {
#if defined(_WIN32)
    // On Windows an empty value removes the variable, so this function cannot set one that is
    // present but empty there.
    _putenv_s(name, value ? value : "");
#else
    // The final 1 makes setenv replace a value that is already there.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

} // namespace

// Holds only while none of the framework's variables is set in the environment, since those come
// before the defaults.
MINITEST_CASE(defaults_without_arguments_or_environment) {
    configure({});
    MINITEST_CHECK_EQUAL(rc::get<ut::log_level>(rc::qtrt_log_level), ut::level_error);
    MINITEST_CHECK_EQUAL(rc::get<ut::report_level>(rc::qtrt_report_level), ut::report_confirm);
    MINITEST_CHECK_EQUAL(rc::get<ut::output_format>(rc::qtrt_log_format), ut::format_hrf);
    MINITEST_CHECK_EQUAL(rc::get<ut::output_format>(rc::qtrt_report_format), ut::format_hrf);
    for (std::string const* flag : {&rc::qtrt_catch_sys_errors, &rc::qtrt_color_output,
                                    &rc::qtrt_result_code, &rc::qtrt_use_alt_stack})
        MINITEST_CHECK(rc::get<bool>(*flag));
    for (std::string const* flag :
         {&rc::qtrt_auto_start_dbg, &rc::qtrt_build_info, &rc::qtrt_detect_fp_except,
          &rc::qtrt_list_labels, &rc::qtrt_show_progress, &rc::qtrt_wait_for_debugger,
          &rc::qtrt_usage, &rc::qtrt_version})
        MINITEST_CHECK(!rc::get<bool>(*flag));
    MINITEST_CHECK(!rc::save_pattern());
    // 0 is the value without the parameter; a bare --random gives 1, as the next case shows.
    MINITEST_CHECK_EQUAL(rc::get<unsigned>(rc::qtrt_random_seed), 0u);
    MINITEST_CHECK_EQUAL(rc::get<unsigned long>(rc::qtrt_detect_mem_leaks), 1ul);
    MINITEST_CHECK_EQUAL(rc::get<ut::output_format>(rc::qtrt_list_content), ut::output_format(0));
    MINITEST_CHECK(rc::get<std::vector<std::string>>(rc::qtrt_run_filters).empty());
    MINITEST_CHECK(rc::get<std::vector<std::string>>(rc::qtrt_combined_logger).empty());
    MINITEST_CHECK_EQUAL(rc::get<std::string>(rc::qtrt_report_mem_leaks), std::string());
    // These have no default at all, so reading them needs a has check first, unlike the parameters
    // above, which hold a value after every run.
    for (std::string const* absent :
         {&rc::qtrt_log_sink, &rc::qtrt_report_sink, &rc::qtrt_output_format, &rc::qtrt_help,
          &rc::qtrt_break_exec_path})
        MINITEST_CHECK(!rc::has(*absent));
}

// The two variables stay set over two runs while the command line changes, so each parameter is
// seen once from each source.
MINITEST_CASE(command_line_then_environment_then_default) {
    set_variable("QUILL_TEST_LOG_LEVEL", "all");
    set_variable("QUILL_TEST_RANDOM", "5");
    // log_level is given in both places and the command line wins; random is given only in the
    // environment, so it is 5.
    configure({"--log_level=nothing"});
    MINITEST_CHECK_EQUAL(rc::get<ut::log_level>(rc::qtrt_log_level), ut::level_nothing);
    MINITEST_CHECK_EQUAL(rc::get<unsigned>(rc::qtrt_random_seed), 5u);
    // The reverse: a bare --random gives 1 and beats the 5 in the environment, while the log level
    // now comes from the variable, where all means level_success.
    configure({"--random"});
    MINITEST_CHECK_EQUAL(rc::get<ut::log_level>(rc::qtrt_log_level), ut::level_success);
    MINITEST_CHECK_EQUAL(rc::get<unsigned>(rc::qtrt_random_seed), 1u);
    // Removed so that the run below, and the cases after this one, see the defaults again.
    set_variable("QUILL_TEST_LOG_LEVEL", nullptr);
    set_variable("QUILL_TEST_RANDOM", nullptr);
    configure({"--random=0"});
    MINITEST_CHECK_EQUAL(rc::get<unsigned>(rc::qtrt_random_seed), 0u);
    MINITEST_CHECK_EQUAL(rc::get<ut::log_level>(rc::qtrt_log_level), ut::level_error);
}

MINITEST_CASE(output_format_overrides_both_formats) {
    // The common format wins even over a --log_format given explicitly on the same command line.
    configure({"--output_format=XML", "--log_format=HRF"});
    MINITEST_CHECK_EQUAL(rc::get<ut::output_format>(rc::qtrt_log_format), ut::format_xml);
    MINITEST_CHECK_EQUAL(rc::get<ut::output_format>(rc::qtrt_report_format), ut::format_xml);
}

MINITEST_CASE(a_second_run_sees_only_its_own_arguments) {
    // The marker is removed and the second -t b is handed on as plain tokens, so the filters hold
    // a but not b. The unknown token custom stays as well.
    std::vector<std::string> const left =
        configure({"-t", "a", "--log_sink=stderr", "custom", "--", "-t", "b"});
    MINITEST_CHECK(left == (std::vector<std::string>{"module", "custom", "-t", "b"}));
    MINITEST_CHECK(rc::get<std::vector<std::string>>(rc::qtrt_run_filters) ==
                   std::vector<std::string>{"a"});
    // The filter list is started afresh, not added to, and the sink given in the first run is
    // gone.
    configure({"--run_test=c"});
    MINITEST_CHECK(rc::get<std::vector<std::string>>(rc::qtrt_run_filters) ==
                   std::vector<std::string>{"c"});
    MINITEST_CHECK(!rc::has(rc::qtrt_log_sink));
}

// Information that was asked for ends the run with code 0, and bad input ends it with 200. Both
// arrive as nothing_to_test, which ended_with turns into the code.
MINITEST_CASE(help_usage_version_and_bad_input_end_the_run) {
    struct row {
        std::vector<std::string> tokens;
        int code;
        // Only the beginning is compared, since the rest, such as the version number, may change.
        char const* starts_with;
    };
    // --help=rand accepts a shortened name, while --help=log fits several and is an error. A bad
    // value is followed by the usage of its parameter, a misspelt name by suggestions.
    std::vector<row> const rows = {
        {{"--version"},
         0,
         "Quill.Test module in executable 'module'\nCompiled from Quill version "},
        {{"-?"}, 0, "\n  The program 'module' is a Quill.Test module containing unit tests."},
        {{"--help"}, 0, "\n  The program 'module' is a Quill.Test module"},
        {{"--help=rand"}, 0, "  random\n"},
        {{"--help=log"}, 200, "An ambiguous parameter name in the argument log\n Did you mean"},
        {{"--log_level=loud"},
         200,
         "loud is not a valid enumeration value name for parameter log_level.\n\n  log_level\n"},
        {{"--lg_level=all"},
         200,
         "An unrecognized parameter in the argument --lg_level=all\n Did you mean one of "
         "these?\n   log_level\n"},
    };
    for (row const& r : rows) {
        std::string err;
        MINITEST_CHECK_EQUAL(ended_with(r.tokens, err), r.code);
        // If the output is shorter than expected, substr returns what there is and the comparison
        // fails.
        MINITEST_CHECK_EQUAL(err.substr(0, std::string(r.starts_with).size()),
                             std::string(r.starts_with));
    }
}

MINITEST_CASE(break_exec_path_is_refused) {
    // Refused with setup_error, not with nothing_to_test, so it is a failure of the setup and
    // carries no result code of the kind above.
    MINITEST_CHECK_THROWS(
        configure({"--break_exec_path=x"}), ut::framework::setup_error, [](auto const& e) {
            MINITEST_CHECK_EQUAL(
                std::string(e.what()),
                std::string("parameter break_exec_path is disabled in this release"));
        });
}

MINITEST_CASE(stream_holder_sinks) {
    // Declared outside the block because the callbacks write to it by reference and belong to a
    // holder that lives inside.
    std::string calls;
    {
        rc::stream_holder holder(std::clog);
        MINITEST_CHECK(&holder.current_stream() == &std::clog);
        // An empty name leaves the stream the holder was constructed with.
        holder.open_sink("");
        MINITEST_CHECK(&holder.current_stream() == &std::clog);
        holder.open_sink("stdout");
        MINITEST_CHECK(&holder.current_stream() == &std::cout);
        // The callback is not run now; it is kept until this sink is given up for another one.
        holder.open_sink("stderr", [&] { calls += "stderr released;"; });
        MINITEST_CHECK(&holder.current_stream() == &std::cerr);
        holder.open_sink("config_run_test_sink.txt", [&] { calls += "file released;"; });
        // Opening the file released stderr, while the file's own callback is still waiting.
        MINITEST_CHECK_EQUAL(calls, std::string("stderr released;"));
        holder.current_stream() << "written";
        MINITEST_CHECK(holder.current_stream().good());
        // The directory does not exist, so the file cannot be opened. The old sink is released all
        // the same, nothing is thrown, and the failure shows only in the state of the stream.
        holder.open_sink("no/such/directory/sink.txt");
        MINITEST_CHECK_EQUAL(calls, std::string("stderr released;file released;"));
        holder.current_stream() << "lost";
        MINITEST_CHECK(holder.current_stream().fail());
    }
    // Read after the holder is gone. The text is only what was written before the failed open;
    // "lost" did not fall back to the earlier file.
    std::ifstream file("config_run_test_sink.txt");
    std::string text;
    std::getline(file, text);
    MINITEST_CHECK_EQUAL(text, std::string("written"));
    // Windows does not delete a file that is still open.
    file.close();
    std::remove("config_run_test_sink.txt");
}

MINITEST_MAIN()
