// The environment pass and the finishing pass.
#include "minitest.hpp"
#include "sample_parameters.hpp"

#include <quill/runtime/env/fetch.hpp>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt = quill::runtime;
namespace ut = quill::unit_test;
using quill::cstring;

namespace {

// A fake environment: the variables it holds, and those it was asked for.
struct environment {
    std::map<std::string, std::string> variables;
    // Every name asked for, in order and whether found or not, so a case can show that a variable
    // was never looked up.
    std::vector<std::string> asked;

    // The reader keeps a pointer to this object, so the environment must stay in place for as long
    // as the reader is used.
    rt::env::reader reader() {
        return [this](cstring name) -> std::optional<std::string> {
            asked.push_back(name.str());
            auto found = variables.find(name.str());
            // No value means unset, and an empty string means set but empty. The cases below
            // depend on the difference: an empty variable gives an optional value or an error, an
            // unset one is passed over.
            if (found == variables.end())
                return std::nullopt;
            return found->second;
        };
    }
};

} // namespace

MINITEST_CASE(variables_fill_what_the_command_line_left_out) {
    rt::parameters_store const parameters = sample::make_parameters();
    environment env;
    env.variables = {{"SAMPLE_BUILD_INFO", ""},
                     {"SAMPLE_RANDOM", "5"},
                     {"SAMPLE_LOG_LEVEL", "all"},
                     {"SAMPLE_RUN_FILTERS", "a/b"}};
    rt::arguments_store store;
    store.set("log_level", ut::level_nothing); // as if given on the command line
    rt::env::fetch_absent(parameters, store, env.reader());
    // The variable is set but empty, which turns the flag on just as a bare --build_info would.
    MINITEST_CHECK_EQUAL(store.get<bool>("build_info"), true);
    MINITEST_CHECK_EQUAL(store.get<unsigned>("random"), 5u);
    MINITEST_CHECK_EQUAL(store.get<ut::log_level>("log_level"), ut::level_nothing);
    // A repeatable parameter takes the variable as a list of one element, here a/b.
    MINITEST_CHECK(store.get<std::vector<std::string>>("run_test") ==
                   std::vector<std::string>{"a/b"});
    // A parameter already in the store is not even looked up, so a bad value in its variable could
    // do no harm.
    for (std::string const& name : env.asked)
        MINITEST_CHECK(name != "SAMPLE_LOG_LEVEL");
    // An unset variable leaves no entry; this pass does not fill in defaults.
    MINITEST_CHECK(!store.has("log_sink"));
}

MINITEST_CASE(bad_variables) {
    rt::parameters_store const parameters = sample::make_parameters();
    struct row {
        char const* variable;
        char const* value;
        char const* message;
    };
    // log_sink has no value to fall back on when none is given, so an empty variable is an error
    // for it, unlike for random at the end of this case. The other two rows hold text that does
    // not convert.
    row const rows[] = {
        {"SAMPLE_LOG_SINK", "",
         "Missing an argument value for the parameter log_sink in the environment."},
        {"SAMPLE_CATCH_SYSTEM_ERRORS", "maybe", "maybe can't be interpreted as bool value."},
        {"SAMPLE_LOG_FORMAT", "xml",
         "xml is not a valid enumeration value name for parameter log_format."},
    };
    for (row const& r : rows) {
        environment env;
        // build_info comes before all three failing names in the alphabet, so it is stored by the
        // time the error is thrown.
        env.variables = {{r.variable, r.value}, {"SAMPLE_BUILD_INFO", "yes"}};
        rt::arguments_store store;
        MINITEST_CHECK_THROWS(
            rt::env::fetch_absent(parameters, store, env.reader()), rt::format_error,
            [&](auto const& e) { MINITEST_CHECK_EQUAL(e.msg, std::string(r.message)); });
        // Parameters before the failing one in name order keep their values.
        MINITEST_CHECK(store.has("build_info"));
    }
    // An empty value is the optional value.
    environment env;
    env.variables = {{"SAMPLE_RANDOM", ""}};
    rt::arguments_store store;
    rt::env::fetch_absent(parameters, store, env.reader());
    MINITEST_CHECK_EQUAL(store.get<unsigned>("random"), 1u);
}

MINITEST_CASE(finishing_stores_defaults_and_runs_callbacks) {
    std::vector<std::string> calls;
    rt::parameters_store parameters;
    // Added out of alphabetical order on purpose of the check below: the callbacks must run by
    // name, not in the order of adding.
    for (char const* name : {"c_with_default", "a_absent", "b_given", "d_throws", "e_after"}) {
        rt::parameter<std::string> p(name, "");
        if (std::string(name) == "c_with_default")
            p.set_default_value("dflt");
        p.set_callback([&calls](cstring n) {
            // Recorded before the throw, so the list shows that the callback of d_throws was
            // reached.
            calls.push_back(n.str());
            if (n == "d_throws")
                throw std::runtime_error("stop");
        });
        parameters.add(p);
    }
    rt::arguments_store store;
    store.set<std::string>("b_given", "x");
    store.set<std::string>("d_throws", "x");
    store.set<std::string>("e_after", "x");
    MINITEST_CHECK_THROWS(rt::finalize_arguments(parameters, store), std::runtime_error,
                          [](auto const&) {});
    // a_absent has neither a value nor a default, so its callback is not called. c_with_default is
    // called for its default. The exception passes through and e_after is never reached.
    MINITEST_CHECK(calls == (std::vector<std::string>{"b_given", "c_with_default", "d_throws"}));
    // The default is kept in the store even though a later callback threw.
    MINITEST_CHECK_EQUAL(store.get<std::string>("c_with_default"), std::string("dflt"));
    MINITEST_CHECK(!store.has("a_absent"));
}

MINITEST_CASE(required_parameters_must_be_given) {
    rt::parameters_store parameters;
    rt::parameter<std::string> p("needed", "");
    // Parameters are optional unless told otherwise; a_absent in the case above was passed over
    // without an error.
    p.set_optional(false);
    parameters.add(p);
    rt::arguments_store store;
    MINITEST_CHECK_THROWS(
        rt::finalize_arguments(parameters, store), rt::missing_req_arg, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg,
                                 std::string("Missing argument for required parameter needed."));
        });
    store.set<std::string>("needed", "x");
    // The same store now holds a value, so this call must return without throwing.
    rt::finalize_arguments(parameters, store);
}

MINITEST_CASE(the_process_environment_tells_empty_from_unset) {
    // A variable that is not set reads as no value at all, not as an empty string.
    MINITEST_CHECK(!rt::env::read_variable("QUILL_SURELY_NOT_SET_ANYWHERE").has_value());
}

MINITEST_MAIN()
