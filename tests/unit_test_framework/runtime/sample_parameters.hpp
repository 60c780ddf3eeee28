// A few parameters shaped like the framework's, for the tests of the parser
// and the environment passes.
#ifndef QUILL_TESTS_RUNTIME_SAMPLE_PARAMETERS_HPP
#define QUILL_TESTS_RUNTIME_SAMPLE_PARAMETERS_HPP

#include <quill/runtime/parameter.hpp>
#include <quill/test/detail/log_enums.hpp>

#include <string>

namespace sample {

namespace rt = quill::runtime;
namespace ut = quill::unit_test;

// Builds a store with one parameter of each kind the tests need: flags, enumerations, plain and
// repeatable texts, and a number with both an optional and a default value. Each parameter is
// fully set up with its defaults and identifiers and then added to the store under a unique name,
// which add enforces. The SAMPLE_ names are the environment variables.
inline rt::parameters_store make_parameters() {
    rt::parameters_store store;

    // The text in fourth place is the help; catch_errors below passes its default value there and
    // the help after it.
    rt::option build_info("build_info", "Displays library build information.", "SAMPLE_BUILD_INFO",
                          "Displays library build information.");
    build_info.add_identifier("--", "build_info", "=");
    build_info.add_identifier("-", "i", " ");
    store.add(build_info);

    rt::option catch_errors("catch_system_errors", "Catches system errors.",
                            "SAMPLE_CATCH_SYSTEM_ERRORS", true, "");
    // Only the long identifier allows the negative form. With a default of true, that form is a
    // short way to switch this flag off.
    catch_errors.add_identifier("--", "catch_system_errors", "=", true);
    catch_errors.add_identifier("-", "s", " ");
    store.add(catch_errors);

    rt::enum_parameter<ut::output_format> log_format(
        "log_format", "Specifies log format.", "SAMPLE_LOG_FORMAT", "",
        {{"HRF", ut::format_hrf}, {"XML", ut::format_xml}});
    log_format.set_default_value(ut::format_hrf);
    log_format.add_identifier("--", "log_format", "=");
    log_format.add_identifier("-", "f", " ");
    store.add(log_format);

    // Names are matched exactly, so "Error" would be refused where "error" is accepted.
    rt::enum_parameter<ut::log_level> log_level(
        "log_level", "Specifies the logging level.", "SAMPLE_LOG_LEVEL", "",
        {{"all", ut::level_success}, {"error", ut::level_error}, {"nothing", ut::level_nothing}});
    log_level.set_default_value(ut::level_error);
    log_level.add_identifier("--", "log_level", "=");
    log_level.add_identifier("-", "l", " ");
    store.add(log_level);

    // Neither a default nor an optional value is set, in contrast to the parameters around it.
    rt::parameter<std::string> log_sink("log_sink", "Specifies log sink.", "SAMPLE_LOG_SINK");
    log_sink.add_identifier("--", "log_sink", "=");
    store.add(log_sink);

    rt::parameter<std::string, rt::args_amount::repeatable> logger("logger", "Loggers.",
                                                                   "SAMPLE_LOGGER");
    logger.add_identifier("--", "logger", "=");
    store.add(logger);

    rt::parameter<unsigned int> random("random", "Random order.", "SAMPLE_RANDOM");
    // Without the parameter the value is 0, with the bare name 1, and with "--random=7" it is 7.
    // Because of the optional value an identifier with a blank separator would be rejected, so
    // there is no short form like those of the other parameters.
    random.set_optional_value(1).set_default_value(0).set_value_hint("<seed>");
    random.add_identifier("--", "random", "=");
    store.add(random);

    rt::parameter<std::string, rt::args_amount::repeatable> run_test("run_test", "Filters.",
                                                                     "SAMPLE_RUN_FILTERS");
    run_test.add_identifier("--", "run_test", "=");
    run_test.add_identifier("-", "t", " ");
    store.add(run_test);

    rt::option version("version", "Prints the version.");
    // A blank separator is allowed because this is a flag. No environment variable is named for
    // it.
    version.add_identifier("--", "version", " ");
    store.add(version);
    return store;
}

} // namespace sample

#endif
