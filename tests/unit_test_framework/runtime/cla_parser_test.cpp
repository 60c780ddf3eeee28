// The command-line parser: lookup with name guessing, negation, values,
// repetition, the end-of-parameters marker, compaction of argv, and errors.
#include "minitest.hpp"
#include "sample_parameters.hpp"

#include <quill/runtime/cla/parser.hpp>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace rt = quill::runtime;
namespace ut = quill::unit_test;
using quill::cstring;

namespace {

// What one call of parse leaves behind. It is filled in after an error as well, so a case can
// check which values were stored and which tokens were removed before the parser threw.
struct outcome {
    rt::arguments_store store;
    std::vector<std::string> left;  // argv after parsing, argv[0] included
    std::string error;              // "kind: message" or empty
    // Filled only by the two lookup errors: the candidates of an ambiguous name or the suggestions
    // for an unrecognized one. Empty after any other outcome.
    std::vector<std::string> names; // suggestions or candidates
    // Everything written to std::cerr while the parser ran.
    std::string warnings;
};

// Parses "program" followed by `tokens`, catching what the parser throws.
outcome parse(std::vector<std::string> tokens) {
    // Built once and shared by all calls; the parser reads it through a const reference, and the
    // values of each call go into that call's own store.
    static rt::parameters_store const parameters = sample::make_parameters();
    // Both kinds of slash are in the path, so the program_name check below shows that the
    // directory part is cut at either of them. The tokens were taken by value, so the caller's
    // list is not changed.
    tokens.insert(tokens.begin(), "dir/sub\\program");
    std::vector<char*> argv;
    // argv points into the strings themselves, so tokens must not grow or be reassigned from here
    // on.
    for (std::string& t : tokens)
        argv.push_back(t.data());
    // Ends the array with a null pointer as main's argv does; the loop that collects the remaining
    // tokens relies on it.
    argv.push_back(nullptr);
    outcome result;
    std::ostringstream warnings;
    // Warnings go to std::cerr, so its buffer is swapped for a local one and put back after the
    // handlers, before the local stream is destroyed.
    std::streambuf* const saved = std::cerr.rdbuf(warnings.rdbuf());
    int argc = static_cast<int>(tokens.size());
    try {
        rt::cla::parser p(parameters);
        // argc changes only when parse returns. If it throws, argc keeps the full count and says
        // nothing about how many tokens are left.
        argc = p.parse(argc, argv.data(), result.store);
        MINITEST_CHECK_EQUAL(p.program_name(), cstring("program"));
    } catch (rt::ambiguous_param const& e) {
        result.error = "ambiguous: " + e.msg;
        result.names = e.m_amb_candidates;
    } catch (rt::unrecognized_param const& e) {
        result.error = "unrecognized: " + e.msg;
        result.names = e.m_typo_candidates;
    } catch (rt::duplicate_arg const& e) {
        result.error = "duplicate: " + e.msg;
    } catch (rt::format_error const& e) {
        result.error = "format: " + e.msg;
    }
    std::cerr.rdbuf(saved);
    result.warnings = warnings.str();
    // Stops at the null pointer rather than at argc, because argc is out of date after an error.
    // The original count is the upper bound.
    for (int i = 0; i < static_cast<int>(tokens.size()) && argv[i]; ++i)
        result.left.push_back(argv[i]);
    // On success the returned count must agree with the position of the null pointer in the
    // compacted argv.
    if (result.error.empty())
        MINITEST_CHECK_EQUAL(static_cast<int>(result.left.size()), argc);
    return result;
}

// A space goes in only once there is some text, so {"a", "b"} gives "a b" and an empty list gives
// an empty string. Empty strings at the front leave no trace.
std::string joined(std::vector<std::string> const& v) {
    std::string text;
    for (auto const& s : v)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

} // namespace

MINITEST_CASE(foreign_tokens_stay_and_the_marker_ends_parsing) {
    // Two kinds of leftover: foo comes before the marker, so it stays with a warning; --bar comes
    // after it, so it stays without one although it looks like a parameter. The marker itself is
    // removed.
    outcome const r = parse({"--log_level=all", "foo", "--", "--bar"});
    MINITEST_CHECK_EQUAL(r.error, std::string());
    // The name "all" on the command line stands for level_success.
    MINITEST_CHECK_EQUAL(r.store.get<ut::log_level>("log_level"), ut::level_success);
    MINITEST_CHECK_EQUAL(joined(r.left), std::string("dir/sub\\program foo --bar"));
    MINITEST_CHECK_EQUAL(
        r.warnings,
        std::string("Quill.Test WARNING: token \"foo\" does not correspond to the Quill.Test "
                    "argument \n"
                    "                    and should be placed after all Quill.Test arguments "
                    "and the -- separator.\n"
                    "                    For example: program --random -- foo\n"));
}

// Each row is parsed into a fresh store, and only the columns that are filled in are checked
// against it.
MINITEST_CASE(values_and_forms) {
    struct row {
        std::vector<std::string> tokens;
        std::string log_level; // expected name of the stored level, or empty
        std::string flag;      // "true"/"false" for catch_system_errors, or empty
        std::string left;      // tokens left after the program name
    };
    // The value may be the next token (-l all), or the next token after a trailing equals sign.
    // --log_lev is enough to find log_level. In the last rows -s takes "no" as its value, but
    // neither another parameter nor the -- marker, and then falls back to true.
    std::vector<row> const rows = {
        {{"-l", "all"}, "all", "", ""},
        {{"--log_level=", "all"}, "all", "", ""},
        {{"--log_lev=nothing"}, "nothing", "", ""},
        {{"--no_catch_system_errors"}, "", "false", ""},
        {{"--catch_system_errors"}, "", "true", ""},
        {{"--catch_system_errors=no"}, "", "false", ""},
        {{"-s", "--log_level=all"}, "all", "true", ""},
        {{"-s", "no"}, "", "false", ""},
        {{"-s", "--", "x"}, "", "true", "x"},
    };
    for (row const& r : rows) {
        outcome const o = parse(r.tokens);
        MINITEST_CHECK_EQUAL(o.error, std::string());
        if (!r.log_level.empty()) {
            ut::log_level expected = ut::level_invalid;
            // The expected level is looked up in the framework's own name table, so the rows can
            // hold plain names.
            ut::value_from_name(ut::log_level_names, r.log_level, expected);
            MINITEST_CHECK_EQUAL(o.store.get<ut::log_level>("log_level"), expected);
        }
        if (!r.flag.empty())
            MINITEST_CHECK_EQUAL(o.store.get<bool>("catch_system_errors"), r.flag == "true");
        // Cuts the program name off the joined text. Every token left adds a space before it, so
        // "x" is compared as " x", while no token at all compares as an empty string.
        MINITEST_CHECK_EQUAL(joined(o.left).substr(std::string("dir/sub\\program").size()),
                             r.left.empty() ? r.left : " " + r.left);
    }
}

// An empty token does not end parsing or raise an error; the -s behind it is still read.
MINITEST_CASE(an_empty_token_only_gets_the_warning) {
    outcome const r = parse({"", "-s"});
    MINITEST_CHECK_EQUAL(r.error, std::string());
    MINITEST_CHECK_EQUAL(r.store.get<bool>("catch_system_errors"), true);
    // The program name and the empty token. The size is checked because an empty string is hard to
    // see in joined text.
    MINITEST_CHECK_EQUAL(r.left.size(), 2u);
    MINITEST_CHECK(r.warnings.find("token \"\" does not correspond") != std::string::npos);
}

MINITEST_CASE(optional_values) {
    outcome r = parse({"--random"});
    // A bare --random stores 1, the value for a parameter given without one.
    MINITEST_CHECK_EQUAL(r.store.get<unsigned>("random"), 1u);
    r = parse({"--rand=5"});
    MINITEST_CHECK_EQUAL(r.store.get<unsigned>("random"), 5u);
    r = parse({"--random=0"});
    MINITEST_CHECK_EQUAL(r.store.get<unsigned>("random"), 0u);
    // A separator in the identifier means the next token is never the value.
    r = parse({"--random", "7"});
    // Unlike -s, which takes a following "no" as its value, --random joins its value with an
    // equals sign, so 7 is left in argv as a foreign token.
    MINITEST_CHECK_EQUAL(r.store.get<unsigned>("random"), 1u);
    MINITEST_CHECK_EQUAL(joined(r.left), std::string("dir/sub\\program 7"));
    r = parse({"--version"});
    MINITEST_CHECK_EQUAL(r.store.get<bool>("version"), true);
}

MINITEST_CASE(repeatable_parameters_collect_duplicates_fail) {
    outcome r = parse({"--run_test=a", "-t", "b", "--run_test=c:d"});
    MINITEST_CHECK_EQUAL(r.error, std::string());
    // Long and short forms add to the same list in the order given, and "c:d" is stored whole, not
    // split at the colon.
    MINITEST_CHECK(r.store.get<std::vector<std::string>>("run_test") ==
                   (std::vector<std::string>{"a", "b", "c:d"}));
    r = parse({"--log_level=all", "--log_level=error"});
    MINITEST_CHECK_EQUAL(r.error, std::string("duplicate: Duplicate argument value for the "
                                              "parameter log_level in the argument "
                                              "--log_level=error"));
    // The duplicate is refused before it replaces anything, so the first value, all, is still in
    // the store.
    MINITEST_CHECK_EQUAL(r.store.get<ut::log_level>("log_level"), ut::level_success);
}

// Each row gives the error as parse builds it, kind first, and the candidate names joined by
// spaces.
MINITEST_CASE(errors) {
    struct row {
        std::vector<std::string> tokens;
        std::string error;
        std::string names;
    };
    // --log begins four names, so it is ambiguous, while --log_levex begins none and gets a
    // suggestion instead. -lall fails because the short form needs its value in a separate token.
    // "--log_level" "all" lacks the equals sign; with it, as in values_and_forms, the next token
    // is accepted. An empty token after -l counts as a missing value. Arguments with no name after
    // the dashes are format errors, but --no_ with nothing behind it is an unrecognized name.
    std::vector<row> const rows = {
        {{"--log=x"},
         "ambiguous: An ambiguous parameter name in the argument --log=x",
         "log_format log_level log_sink logger"},
        {{"-lall"}, "unrecognized: An unrecognized parameter in the argument -lall", ""},
        {{"--log_levex=all"},
         "unrecognized: An unrecognized parameter in the argument --log_levex=all",
         "log_level"},
        {{"--no_"}, "unrecognized: An unrecognized parameter in the argument --no_", ""},
        {{"--no_build_info"}, "format: Parameter tag build_info is not negatable.", ""},
        {{"--no_catch_system_errors=yes"},
         "format: Can't set value to negative form of the argument.",
         ""},
        {{"--log_level", "all"},
         "format: Invalid separator for the parameter log_level in the argument --log_level",
         ""},
        {{"--log_level=:all"},
         "format: Invalid separator for the parameter log_level in the argument "
         "--log_level=:all",
         ""},
        {{"--log_level="},
         "format: Missing an argument value for the parameter log_level in the argument "
         "--log_level=",
         ""},
        {{"-l", ""},
         "format: Missing an argument value for the parameter log_level in the argument -l",
         ""},
        {{"-"}, "format: Invalid format for an actual argument -", ""},
        {{"---"}, "format: Invalid format for an actual argument ---", ""},
        {{"-=x"}, "format: Invalid format for an actual argument -=x", ""},
        {{"--log_level=loud"},
         "format: loud is not a valid enumeration value name for parameter log_level.",
         ""},
        {{"-s", "maybe"}, "format: maybe can't be interpreted as bool value.", ""},
    };
    for (row const& r : rows) {
        outcome const o = parse(r.tokens);
        MINITEST_CHECK_EQUAL(o.error, r.error);
        // Rows with an empty names column also check that no candidates are offered.
        MINITEST_CHECK_EQUAL(joined(o.names), r.names);
    }
}

MINITEST_CASE(consumed_tokens_stay_removed_after_an_error) {
    // --random is read and removed first, and keep is passed over. The failing --log_level=loud
    // stays in argv, and so does everything behind it, which the parser never reached.
    outcome const r = parse({"--random", "keep", "--log_level=loud", "after"});
    MINITEST_CHECK(!r.error.empty());
    MINITEST_CHECK_EQUAL(joined(r.left),
                         std::string("dir/sub\\program keep --log_level=loud after"));
}

MINITEST_CASE(conflicting_identifiers_are_refused) {
    struct row {
        char const* first;
        char const* second;
        char const* message;
    };
    // Two identifiers with the same prefix conflict when they are equal or when one begins the
    // other, whichever comes first, since a full --log could then also be a shortened --log_level.
    // The message names the second parameter's identifier before the first's.
    row const rows[] = {
        {"log", "log_level", "Parameter cla id log_level conflicts with the parameter cla id log"},
        {"log_level", "log", "Parameter cla id log conflicts with the parameter cla id log_level"},
        {"same", "same", "Parameter cla id same conflicts with the parameter cla id same"},
    };
    for (row const& r : rows) {
        rt::parameters_store store;
        rt::option a("a", "");
        a.add_identifier("--", r.first, "=");
        rt::option b("b", "");
        b.add_identifier("--", r.second, "=");
        store.add(a);
        store.add(b);
        // Adding both parameters to the store succeeds; the conflict comes up when a parser is
        // constructed over it.
        MINITEST_CHECK_THROWS(rt::cla::parser{store}, rt::conflicting_param, [&](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg, std::string(r.message));
        });
    }
    MINITEST_CHECK_THROWS(
        rt::cla::parser::check_fixed_strings("-x", "no_"), rt::invalid_cla_id, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg, std::string("End of parameters indicator can "
                                                    "only consist of prefix characters."));
        });
    MINITEST_CHECK_THROWS(
        rt::cla::parser::check_fixed_strings("--", "no-"), rt::invalid_cla_id, [](auto const& e) {
            MINITEST_CHECK_EQUAL(
                e.msg, std::string("Negation prefix can only consist of prefix characters."));
        });
    // The accepted pair. There is nothing to compare: an exception here would fail the case.
    rt::cla::parser::check_fixed_strings("--", "no_");
}

MINITEST_CASE(usage_and_help) {
    rt::parameters_store const parameters = sample::make_parameters();
    rt::cla::parser p(parameters);
    std::string program = "/x/prog";
    std::vector<char*> argv{program.data(), nullptr};
    rt::arguments_store store;
    // Must come before usage and help: the parser is constructed without a program name and takes
    // it from argv[0], here cut from /x/prog to prog. With no other argument the count stays 1.
    MINITEST_CHECK_EQUAL(p.parse(1, argv.data(), store), 1);

    // Shared by both usage texts below; the help text for a single parameter does not have it.
    std::string const footer = "\n\n  Use\n      prog --help\n  or  prog --help=<parameter "
                               "name>\n  for detailed help on Quill.Test parameters.\n";
    std::ostringstream os;
    p.usage(os, cstring(), false);
    MINITEST_CHECK_EQUAL(os.str(), "\n  The program 'prog' is a Quill.Test module containing unit "
                                   "tests.\n\n  Usage\n    prog [Quill.Test argument]... [-- "
                                   "[custom test module argument]...]" +
                                       footer);
    // The stream is emptied between calls because the whole text is compared each time.
    os.str("");
    // The name may be shortened as on the command line: rand finds random, and ver below finds
    // version.
    p.usage(os, "rand", false);
    MINITEST_CHECK_EQUAL(os.str(), "  random\n    Random order.\n    --random[=<seed>]\n" + footer);
    os.str("");
    p.help(os, parameters, "ver", false);
    MINITEST_CHECK_EQUAL(os.str(), std::string("  version\n    Prints the version.\n    --version[ "
                                               "<boolean value>]\n"));
    // A shortened name that fits several parameters throws here too, with the bare name in the
    // message since there is no argument around it.
    MINITEST_CHECK_THROWS(
        p.help(os, parameters, "log", false), rt::ambiguous_param, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg,
                                 std::string("An ambiguous parameter name in the argument log"));
        });
    os.str("");
    p.help(os, parameters, cstring(), false);
    std::string const all = os.str();
    // The full help is checked by extracts. The line breaks inside them also fix where the text is
    // wrapped.
    MINITEST_CHECK(all.find("  Command line flags:\n   The command line flags of Quill.Test are "
                            "listed below. All parameters are\n   optional. You can") !=
                   std::string::npos);
    MINITEST_CHECK(all.find("   All the arguments after the '--' are ignored by Quill.Test.") !=
                   std::string::npos);
    MINITEST_CHECK(all.find("\n  The following parameters are supported:\n\n  build_info\n") !=
                   std::string::npos);
    // A parameter with two identifiers gets a line for each. Only the long form shows the negation
    // prefix, and each form shows its own separator before the value.
    MINITEST_CHECK(all.find("    --[no_]catch_system_errors[=<boolean value>]\n    -s[ <boolean "
                            "value>]\n") != std::string::npos);
}

MINITEST_MAIN()
