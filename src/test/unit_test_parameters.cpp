/*
 * Defines the parameters of the test framework and turns the command line and environment into
 * values that other code reads by name. One shared store holds the parameter descriptions and is
 * filled once; another holds the argument values and is cleared and refilled by each init. After
 * parsing, init itself serves the requests that end the program early, such as version, usage and
 * help, and applies the combined output format. Errors in the input are printed here and leave as
 * nothing_to_test with a result code, while errors in the parameter definitions leave as
 * setup_error.
 */
#include <quill/test/unit_test_parameters.hpp>

#include <quill/detail/build_info.hpp>
#include <quill/runtime/cla/parser.hpp>
#include <quill/runtime/env/fetch.hpp>
#include <quill/runtime/parameter.hpp>
#include <quill/test/detail/log_enums.hpp>
#include <quill/test/framework.hpp>

#include "test/named_formatters.hpp"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill::unit_test::runtime_config {

// These strings are the keys for reading values from the argument store and also supply the long
// command line identifiers, as in --log_level=. Changing one therefore changes what users have to
// type.
std::string const qtrt_auto_start_dbg = "auto_start_dbg";
std::string const qtrt_break_exec_path = "break_exec_path";
std::string const qtrt_build_info = "build_info";
std::string const qtrt_catch_sys_errors = "catch_system_errors";
std::string const qtrt_color_output = "color_output";
std::string const qtrt_detect_fp_except = "detect_fp_exceptions";
std::string const qtrt_detect_mem_leaks = "detect_memory_leaks";
std::string const qtrt_list_content = "list_content";
std::string const qtrt_list_labels = "list_labels";
std::string const qtrt_log_format = "log_format";
std::string const qtrt_log_level = "log_level";
std::string const qtrt_log_sink = "log_sink";
std::string const qtrt_combined_logger = "logger";
std::string const qtrt_output_format = "output_format";
std::string const qtrt_random_seed = "random";
std::string const qtrt_report_format = "report_format";
std::string const qtrt_report_level = "report_level";
std::string const qtrt_report_mem_leaks = "report_memory_leaks_to";
std::string const qtrt_report_sink = "report_sink";
std::string const qtrt_result_code = "result_code";
std::string const qtrt_run_filters = "run_test";
std::string const qtrt_save_test_pattern = "save_pattern";
std::string const qtrt_show_progress = "show_progress";
std::string const qtrt_use_alt_stack = "use_alt_stack";
std::string const qtrt_wait_for_debugger = "wait_for_debugger";
std::string const qtrt_help = "help";
std::string const qtrt_usage = "usage";
std::string const qtrt_version = "version";

namespace {

namespace rt = quill::runtime;

// check_fixed_strings and the parser constructor both receive this pair, so the strings that are
// checked are the ones used for parsing.
constexpr char end_of_params[] = "--";
constexpr char negation_prefix[] = "no_";

rt::parameters_store& s_parameters() {
    // Being local to the function, the store is built on first use and does not depend on the
    // order in which static objects of different source files are initialised.
    static rt::parameters_store store;
    return store;
}

rt::arguments_store& s_arguments() {
    // Holds the values of the latest init. The rest of the program gets it through argument_store,
    // which returns it as const.
    static rt::arguments_store store;
    return store;
}

// A flag with the long identifier --name= (negatable or not) and an optional
// short one.
void add_flag(rt::parameters_store& store, std::string const& name, char const* description,
              char const* env_var, bool default_value, std::string const& help,
              bool negatable = false, char const* short_tag = nullptr) {
    rt::option flag(name, description, env_var, default_value, help);
    flag.add_identifier("--", name, "=", negatable);
    // The two forms use different separators: the long one is followed by an equals sign, the
    // short one by a space. Without a short tag only the long form is registered.
    if (short_tag)
        flag.add_identifier("-", short_tag, " ");
    store.add(flag);
}

// A valued parameter with the identifier --name= and an optional short one.
template <class Param>
void add_parameter(rt::parameters_store& store, Param& param, char const* short_tag = nullptr) {
    // The long identifier is taken from the parameter's own name, so the key in the store and the
    // command line spelling cannot drift apart. With the tag t, a filter can be given as
    // --run_test=name or as -t name.
    param.add_identifier("--", param.p_name, "=");
    if (short_tag)
        param.add_identifier("-", short_tag, " ");
    store.add(param);
}

// Each description is completed with its defaults, optional value and hint before it is added to
// the store. This runs only while the store is empty, so later calls of init reuse the first set
// of descriptions.
void register_parameters(rt::parameters_store& store) {
    add_flag(
        store, qtrt_auto_start_dbg,
        "Automatically attaches debugger in case of system level failure (signal).",
        "QUILL_TEST_AUTO_START_DBG", false,
        "Specifies whether Quill.Test should attempt to attach a debugger when fatal system error "
        "occurs. At the moment this feature is only available on a few selected platforms: Win32 "
        "and *nix. There is a default debugger configured for these platforms. You can manually "
        "configure different debugger. For more details on how to configure the debugger see the "
        "Quill.Test debug API, specifically the function quill::debug::set_debugger.",
        false, "d");

    rt::parameter<std::string> break_exec_path(
        qtrt_break_exec_path,
        "For the exception safety testing allows to break at specific execution path.",
        "QUILL_TEST_BREAK_EXEC_PATH");
    // The parameter keeps its place in the store and the help, but its callback refuses it by
    // throwing. unit_test_main reports a setup_error and returns 200.
    break_exec_path.set_callback([](cstring) {
        throw framework::setup_error("parameter break_exec_path is disabled in this release");
    });
    add_parameter(store, break_exec_path);

    add_flag(store, qtrt_build_info, "Displays library build information.", "QUILL_TEST_BUILD_INFO",
             false,
             "Displays library build information, including: platform, compiler, STL version and "
             "Quill version.",
             false, "i");

    add_flag(store, qtrt_catch_sys_errors,
             "Allows to switch between catching and ignoring system errors (signals).",
             "QUILL_TEST_CATCH_SYSTEM_ERRORS", true,
             "If option " + qtrt_catch_sys_errors +
                 " has value 'no' the frameworks does not attempt to catch asynchronous system "
                 "failure events (signals on *NIX platforms or structured exceptions on Windows). "
                 " Default value is true.",
             true, "s");

    add_flag(store, qtrt_color_output,
             "Enables color output of the framework log and report messages.",
             "QUILL_TEST_COLOR_OUTPUT", true,
             "Produces color output for logs, reports and help. Defaults to true. ", true, "x");

    add_flag(store, qtrt_detect_fp_except, "Enables/disables floating point exceptions traps.",
             "QUILL_TEST_DETECT_FP_EXCEPTIONS", false,
             "Enables/disables hardware traps for the floating point exceptions (if supported on "
             "your platfrom).",
             true);

    rt::parameter<unsigned long> detect_mem_leaks(
        qtrt_detect_mem_leaks,
        "Turns on/off memory leaks detection (optionally breaking on specified alloc order "
        "number).",
        "QUILL_TEST_DETECT_MEMORY_LEAK",
        "Enables/disables memory leaks detection. This parameter has optional long integer value. "
        "The default value is 1, which enables the memory leak detection. The value 0 disables "
        "memory leak detection. Any value N greater than 1 is treated as leak allocation number "
        "and tells the framework to setup runtime breakpoint at Nth heap allocation. If value is "
        "omitted the default value is assumed.");
    // The optional value applies when the name is given without a value, the default when the
    // parameter is not given. Here both are 1, so leak detection is on in either case and only an
    // explicit 0 turns it off.
    detect_mem_leaks.set_optional_value(1).set_default_value(1).set_value_hint(
        "<alloc order number>");
    add_parameter(store, detect_mem_leaks);

    rt::parameter<std::string> help(
        qtrt_help, "Help for framework parameters.", "",
        "Displays help on the framework's parameters. The parameter accepts an optional argument "
        "value. If present, an argument value is interpreted as a parameter name (name guessing "
        "works as well, so for example '--help=rand' displays help on the parameter 'random'). If "
        "the parameter name is unknown or ambiguous error is reported. If argument value is "
        "absent, a summary of all framework's parameter is displayed.");
    // No default is registered, because init takes the mere presence of this parameter in the
    // store as a request for help. The optional value is what allows --help to be written without
    // an argument.
    help.set_optional_value(std::string()).set_value_hint("<parameter name>");
    add_parameter(store, help);

    rt::enum_parameter<output_format> list_content(
        qtrt_list_content,
        "Lists the content of test tree - names of all test suites and test cases.",
        "QUILL_TEST_LIST_CONTENT",
        "Lists the test suites and cases of the test module instead of executing the test cases. "
        "The format of the desired output can be passed to the command. Currently the framework "
        "supports two formats: human readable format (HRF) and dot graph format (DOT). If value is "
        "omitted HRF value is assumed.",
        std::begin(content_format_names), std::end(content_format_names));
    // A bare --list_content selects the HRF listing. If the parameter is absent the value is
    // output_format(0), which list_or_run reads as "do not list", so this default must not become
    // a real format.
    list_content.set_optional_value(format_hrf).set_default_value(output_format(0));
    add_parameter(store, list_content);

    add_flag(store, qtrt_list_labels, "Lists all available labels.", "QUILL_TEST_LIST_LABELS",
             false,
             "Option " + qtrt_list_labels +
                 " instructs the framework to list all the the labels defined in the test module "
                 "instead of executing the test cases.");

    // The built-in formats, then those the module registered by name.
    std::vector<std::pair<cstring, output_format>> log_format_choices;
    for (auto const& entry : logger_format_names)
        log_format_choices.emplace_back(entry.name, entry.value);
    // The names are read while the parameters are being registered, which happens once. A format
    // registered by name after the first init is therefore not among the accepted values. The
    // vector is a named local, so its strings stay alive while the choices made from them are used
    // below.
    std::vector<std::pair<std::string, output_format>> const registered =
        impl::registered_format_names();
    for (auto const& [name, value] : registered)
        log_format_choices.emplace_back(cstring(name), value);
    rt::enum_parameter<output_format> log_format(
        qtrt_log_format, "Specifies log format.", "QUILL_TEST_LOG_FORMAT",
        "Set the frameowrk's log format to one of the formats supplied by the framework. The only "
        "acceptable values for this parameter are the names of the output formats supplied by the "
        "framework. By default the framework uses human readable format (HRF) for testing log. "
        "This format is similar to compiler error format. Alternatively you can specify XML or "
        "JUNIT as log format, which are easier to process by testing automation tools.",
        log_format_choices.begin(), log_format_choices.end());
    // This default is replaced when output_format is given, since init then writes that value over
    // the stored log format.
    log_format.set_default_value(format_hrf);
    add_parameter(store, log_format, "f");

    rt::enum_parameter<log_level> log_level_param(
        qtrt_log_level, "Specifies the logging level of the test execution.",
        "QUILL_TEST_LOG_LEVEL",
        "Set the framework's log level. The log level defines the verbosity of the testing logs "
        "produced by a test module. The verbosity ranges from a complete log, when all assertions "
        "(both successful and failing) are reported, all notifications about test units start and "
        "finish are included, to an empty log when nothing is reported to a testing log stream.",
        std::begin(log_level_names), std::end(log_level_names));
    log_level_param.set_default_value(level_error);
    add_parameter(store, log_level_param, "l");

    rt::parameter<std::string> log_sink(
        qtrt_log_sink, "Specifies log sink: stdout (default), stderr or file name.",
        "QUILL_TEST_LOG_SINK",
        "Sets the log sink - the location where Quill.Test writes the logs of the test execution. "
        "It allows to easily redirect the test logs to file or standard streams. By default "
        "testing log is directed to standard output.");
    // Only a hint is set and no default, so the fallback to standard output described in the help
    // is not supplied here.
    log_sink.set_value_hint("<stderr|stdout|file name>");
    add_parameter(store, log_sink, "k");

    // Declared repeatable, so several definitions can arrive through repeated use as well as in
    // one argument, where a colon separates them. Each definition carries its own format, level
    // and sink.
    rt::parameter<std::string, rt::args_amount::repeatable> logger(
        qtrt_combined_logger, "Specifies log level and sink for one or several log format",
        "QUILL_TEST_LOGGER",
        "Specify one or more logging definition, which include the logger type, level and sink. "
        "The log format, level and sink follow the same format as for the argument '--" +
            qtrt_log_format + "', '--" + qtrt_log_level + "' and '--" + qtrt_log_sink +
            "' respetively. This command can take several logging definition separated by a "
            "':', or be repeated on the command line.");
    logger.set_value_hint("log_format,log_level,log_sink[:log_format,log_level,log_sink]");
    add_parameter(store, logger);

    rt::enum_parameter<output_format> output_format_param(
        qtrt_output_format, "Specifies output format (both log and report).",
        "QUILL_TEST_OUTPUT_FORMAT",
        "Combines an effect of " + qtrt_report_format + " and " + qtrt_log_format +
            " parameters. If this parameter is specified, it overrides the value of other two "
            "parameters. This parameter does not have a default value. The only acceptable "
            "values are string names of output formats: HRF - human readable format and XML - "
            "XML formats for automation tools processing.",
        std::begin(report_format_names), std::end(report_format_names));
    // No default is set, and none may be added lightly: init overwrites both the log and the
    // report format whenever this parameter is present. The choices are those of the report
    // formats, because the chosen value has to suit the report as well as the log.
    add_parameter(store, output_format_param, "o");

    rt::parameter<unsigned int> random_seed(
        qtrt_random_seed,
        "Allows to switch between sequential and random order of test units execution. Optionally "
        "allows to specify concrete seed for random number generator.",
        "QUILL_TEST_RANDOM",
        "Instructs the framework to execute the test cases in random order. This parameter accepts "
        "an optional unsigned integer argument. If parameter is specified without the argument "
        "value testing order is randomized based on current time. Alternatively you can specify "
        "any positive value greater than 1 and it will be used as random seed for the run. By "
        "default, the test cases are executed in an order defined by their declaration and the "
        "optional dependencies among the test units.");
    // Absent gives 0, a bare --random gives 1, and --random=42 gives 42. By the help text, 0 keeps
    // the declared order, 1 takes the seed from the current time and larger values are the seed
    // itself, so 1 cannot serve as a concrete seed.
    random_seed.set_optional_value(1).set_default_value(0).set_value_hint("<seed>");
    add_parameter(store, random_seed);

    rt::enum_parameter<output_format> report_format(
        qtrt_report_format, "Specifies the test report format.", "QUILL_TEST_REPORT_FORMAT",
        "Set the framework's report format to one of the formats supplied by the framework. The "
        "only acceptable values for this parameter are the names of the output formats. By default "
        "the framework uses human readable format (HRF) for results reporting. Alternatively you "
        "can specify XML as report format. This format is easier to process by testing automation "
        "tools.",
        std::begin(report_format_names), std::end(report_format_names));
    // Like the log format, this default gives way to output_format when that parameter is given.
    report_format.set_default_value(format_hrf);
    add_parameter(store, report_format, "m");

    rt::enum_parameter<report_level> report_level_param(
        qtrt_report_level, "Specifies test report level.", "QUILL_TEST_REPORT_LEVEL",
        "Set the verbosity level of the result report generated by the testing framework. Use "
        "value 'no' to disable the results report completely.",
        std::begin(report_level_names), std::end(report_level_names));
    report_level_param.set_default_value(report_confirm);
    add_parameter(store, report_level_param, "r");

    rt::parameter<std::string> report_mem_leaks(
        qtrt_report_mem_leaks, "File where to report memory leaks to.",
        "QUILL_TEST_REPORT_MEMORY_LEAKS_TO",
        "Parameter " + qtrt_report_mem_leaks +
            " allows to specify a file where to report memory leaks to. The parameter does not "
            "have default value. If it is not specified, memory leaks (if any) are reported to "
            "the standard error stream.");
    report_mem_leaks.set_default_value(std::string()).set_value_hint("<file name>");
    add_parameter(store, report_mem_leaks);

    rt::parameter<std::string> report_sink(
        qtrt_report_sink, "Specifies report sink: stderr(default), stdout or file name.",
        "QUILL_TEST_REPORT_SINK",
        "Sets the result report sink - the location where the framework writes the result report "
        "to. The sink may be a a file or a standard stream. The default is 'stderr': the standard "
        "error stream.");
    // As with the log sink, no default is registered here; the standard error stream is named in
    // the help only.
    report_sink.set_value_hint("<stderr|stdout|file name>");
    add_parameter(store, report_sink, "e");

    // Read in two places of unit_test_main.cpp. With --result_code=no, list_or_run returns 0 even
    // after failed tests, and the checks after shutdown leave a success alone. A setup error still
    // yields 200, because that path does not consult this flag.
    add_flag(store, qtrt_result_code, "Disables test modules's result code generation.",
             "QUILL_TEST_RESULT_CODE", true,
             "The 'no' argument value for the parameter " + qtrt_result_code +
                 " instructs the framework to always return zero result code. This can be used "
                 "for test programs executed within IDE. By default this parameter has value "
                 "'yes'.",
             true, "c");

    // As a repeatable parameter it holds a vector of strings, even for a single filter. Code that
    // sets the value directly, as init does for the Bazel filter, has to store that same type.
    rt::parameter<std::string, rt::args_amount::repeatable> run_test(
        qtrt_run_filters, "Filters which tests to execute.", "QUILL_TEST_RUN_FILTERS",
        "Filters which test units to execute. The framework supports both 'selection filters', "
        "which allow to select which test units to enable from the set of available test "
        "units, and 'disabler filters', which allow to disable some test units. Quill.test also "
        "supports enabling/disabling test units at compile time. These settings identify the "
        "default set of test units to run. Parameter " +
            qtrt_run_filters +
            " is used to change this default. This parameter is repeatable, so you can specify "
            "more than one filter if necessary.");
    run_test.set_value_hint("<test unit filter>");
    add_parameter(store, run_test, "t");

    add_flag(store, qtrt_save_test_pattern,
             "Allows to switch between saving or matching test pattern file.",
             "QUILL_TEST_SAVE_PATTERN", false,
             "Parameter " + qtrt_save_test_pattern +
                 " facilitates switching mode of operation for testing output streams.\n\nThis "
                 "parameter serves no particular purpose within the framework itself. It can be "
                 "used by test modules relying on output_test_stream to implement testing logic. "
                 "Default mode is 'match' (false).");

    add_flag(store, qtrt_show_progress, "Turns on progress display.", "QUILL_TEST_SHOW_PROGRESS",
             false,
             "Instructs the framework to display the progress of the tests. This feature is turned "
             "off by default.",
             false, "p");

    // Built without add_flag because it has neither an environment variable nor a long identifier:
    // only -? is registered. Init still reads the value under the name usage.
    rt::option usage(qtrt_usage, "Short message explaining usage of Quill.Test parameters.");
    usage.add_identifier("-", "?", " ");
    store.add(usage);

    add_flag(store, qtrt_use_alt_stack,
             "Turns on/off usage of an alternative stack for signal handling.",
             "QUILL_TEST_USE_ALT_STACK", true,
             "Instructs the framework to use an alternative stack for operating system's signals "
             "handling (on platforms where this is supported). The feature is enabled by default, "
             "but can be disabled using this command line switch.",
             true);

    // Also registered by hand, without an environment variable, so a setting in the environment
    // cannot make a test program print its version and exit.
    rt::option version(qtrt_version, "Prints Quill.Test version and exits.");
    version.add_identifier("--", qtrt_version, " ");
    store.add(version);

    add_flag(
        store, qtrt_wait_for_debugger,
        "Forces test module to wait for button to be pressed before starting test run.",
        "QUILL_TEST_WAIT_FOR_DEBUGGER", false,
        "Instructs the framework to pause before starting test units execution, so that you can "
        "attach a debugger to the test module process. This feature is turned off by default.",
        false, "w");
}

// The version, compiler, platform and library names are macros fixed when this source is compiled.
// They describe the build of the framework and not the machine on which it runs; only the program
// name is a run-time value.
void write_build_info(std::ostream& os, cstring program_name) {
    os << "Quill.Test module "
       << "in executable '" << program_name << "'\n"
       << "Compiled from Quill version " << QUILL_VERSION_MAJOR << '.' << QUILL_VERSION_MINOR << '.'
       << QUILL_VERSION_PATCH << " with "
       << "dynamic linking to"
       << " Quill.Test\n"
       << "- Compiler: " << QUILL_COMPILER_NAME << '\n'
       << "- Platform: " << QUILL_PLATFORM_NAME << '\n'
       << "- STL     : " << QUILL_STDLIB_NAME << std::endl;
}

// Prints one indented name per line and nothing for an empty list, so callers write the heading
// themselves.
void write_candidates(std::ostream& os, std::vector<std::string> const& names) {
    for (std::string const& name : names)
        os << "   " << name << '\n';
}

} // namespace

// On return argc holds the count that the parser gave back, not the one passed in. The function
// returns normally only when the program should go on; a served request or an error leaves as an
// exception.
void init(int& argc, char** argv) {
    rt::parameters_store& parameters = s_parameters();
    // Registering is skipped when the descriptions are already there, since a second pass would
    // add every parameter again.
    if (parameters.empty())
        register_parameters(parameters);
    rt::arguments_store& store = s_arguments();
    // Values of an earlier init are dropped first, so that an argument given then but not now does
    // not linger.
    store.clear();

    // Declared outside the try block so that the handlers can print the usage. It is still empty
    // if the fixed strings are rejected or the constructor throws, which is why the handlers test
    // it first.
    std::optional<rt::cla::parser> parser;
    try {
        rt::cla::parser::check_fixed_strings(end_of_params, negation_prefix);
        parser.emplace(parameters, end_of_params, negation_prefix);
        argc = parser->parse(argc, argv, store);
        // The order sets the precedence: the command line is parsed first and the environment is
        // consulted for what is still absent. With both --log_level and QUILL_TEST_LOG_LEVEL
        // given, the command line value stays.
        rt::env::fetch_absent(parameters, store);
        // Bazel hands `bazel test --test_filter=...` over in
        // TESTBRIDGE_TEST_ONLY: the run filter when no other is given.
        if (!store.has(qtrt_run_filters)) {
            // An unset variable and an empty one are treated alike and add no filter. Otherwise
            // the whole text becomes a single entry in the filter list, without being split here.
            char const* const only = std::getenv("TESTBRIDGE_TEST_ONLY");
            if (only != nullptr && *only != '\0')
                store.set(qtrt_run_filters, std::vector<std::string>{only});
        }
        rt::finalize_arguments(parameters, store);

        bool const use_color =
            store.has(qtrt_color_output) ? store.get<bool>(qtrt_color_output) : true;
        // Version, usage and help are tested in this order and the first one found ends the call,
        // so --version together with --help prints the build information alone. The code 0 makes
        // unit_test_main return success without running tests, and the handlers below are for
        // runtime parameter errors, not for this exception.
        if (store.get<bool>(qtrt_version)) {
            write_build_info(std::cerr, parser->program_name());
            throw framework::nothing_to_test(0);
        }
        if (store.get<bool>(qtrt_usage)) {
            parser->usage(std::cerr, cstring(), use_color);
            throw framework::nothing_to_test(0);
        }
        if (store.has(qtrt_help)) {
            // The call sits inside the try block, so an input error raised over the requested
            // parameter name is reported by the handlers below like one from the command line.
            parser->help(std::cerr, parameters, store.get<std::string>(qtrt_help), use_color);
            throw framework::nothing_to_test(0);
        }
        // Applied after all sources are merged, so it wins regardless of argument order:
        // --output_format=XML with --log_format=HRF gives XML for both the log and the report.
        if (store.has(qtrt_output_format)) {
            output_format const format = store.get<output_format>(qtrt_output_format);
            store.set(qtrt_report_format, format);
            store.set(qtrt_log_format, format);
        }
    } catch (rt::init_error const& e) {
        // An init_error concerns how the parameters were defined, not what the user typed, so no
        // usage is shown. The new type brings it to the "Test setup error" handler of
        // unit_test_main.
        throw framework::setup_error(e.msg);
    } catch (rt::ambiguous_param const& e) {
        std::cerr << e.msg << "\n Did you mean one of these?\n";
        write_candidates(std::cerr, e.m_amb_candidates);
        // The message and candidates have been printed by now, so only the code travels on;
        // unit_test_main returns 200 and adds no text.
        throw framework::nothing_to_test(200);
    } catch (rt::unrecognized_param const& e) {
        std::cerr << e.msg << "\n";
        // Near matches are more helpful than the full usage, so the usage appears only when there
        // is no candidate to offer.
        if (!e.m_typo_candidates.empty()) {
            std::cerr << " Did you mean one of these?\n";
            write_candidates(std::cerr, e.m_typo_candidates);
        } else {
            std::cerr << "\n";
            // Colour is passed as plain true because use_color belongs to the try block, and the
            // failure may have come before that setting was known.
            if (parser)
                parser->usage(std::cerr, cstring(), true);
        }
        throw framework::nothing_to_test(200);
    } catch (rt::input_error const& e) {
        std::cerr << e.msg << "\n\n";
        // The parameter name is handed over so that the usage can be about the argument that
        // failed, unlike the general usage requested above.
        if (parser)
            parser->usage(std::cerr, e.param_name, true);
        throw framework::nothing_to_test(200);
    }
}

runtime::arguments_store const& argument_store() {
    // The reference stays usable for the life of the store, but the next init clears and refills
    // what it refers to.
    return s_arguments();
}

bool save_pattern() {
    // Meaningful only after init has filled the store. The registered default is false, which the
    // help describes as matching against the pattern file.
    return get<bool>(qtrt_save_test_pattern);
}

} // namespace quill::unit_test::runtime_config
