// Parameters, their identifiers and value interpretation, and the two stores.
#include "minitest.hpp"

#include <quill/runtime/argument.hpp>
#include <quill/runtime/parameter.hpp>
#include <quill/test/detail/log_enums.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace rt = quill::runtime;
namespace ut = quill::unit_test;
using quill::cstring;

namespace {

// Checks how parameters accept identifiers, turn text into typed values and describe themselves,
// and how the two stores keep the results. A test usually builds a parameter, passes text to
// store_value or calls store_default, and reads the typed value back from an arguments_store under
// the parameter's name. Failures are checked by exception type and by exact message, so a reworded
// message breaks these tests. The parameters_store part covers unique names, ordering and exact
// lookup.
template <class E>
std::string message_of(E const& e) {
    return e.msg;
}

} // namespace

MINITEST_CASE(identifiers_are_checked_character_by_character) {
    struct row {
        char const* prefix;
        char const* tag;
        char const* separator;
        char const* message; // null: accepted
    };
    // Each rejected row breaks one rule. The messages name the tag that was passed in, not the
    // parameter, which is "p" throughout. The last two rows show what is allowed: signs and digits
    // inside a tag, blanks around a separator, and "/" with ":".
    row const rows[] = {
        {"--", "", "=", "Parameter can't have an empty name."},
        {"", "name", "=", "Parameter name can't have an empty prefix."},
        {"--", "name", "", "Parameter name can't have an empty value separator."},
        {"-+", "name", "=", "Parameter name has invalid characters in prefix."},
        {"--", "my name", "=", "Parameter my name has invalid characters in name."},
        {"--", "name", "=>", "Parameter name has invalid characters in value separator."},
        {"--", "a+?_9Z", " = ", nullptr},
        {"/", "name", ":", nullptr},
    };
    for (row const& r : rows) {
        // A new parameter for each row keeps the identifier count below at two; a shared one would
        // collect the accepted rows.
        rt::parameter<std::string> p("p", "");
        // Without this flag, a row that should be rejected but is accepted would pass unnoticed,
        // because the message check runs only inside the handler.
        bool thrown = false;
        try {
            p.add_identifier(r.prefix, r.tag, r.separator);
        } catch (rt::invalid_cla_id const& e) {
            thrown = true;
            // A std::string must not be built from a null pointer, so an accepted row that throws
            // is compared with a placeholder that no message equals, and fails.
            MINITEST_CHECK_EQUAL(e.msg, std::string(r.message ? r.message : "(accepted)"));
        }
        MINITEST_CHECK_EQUAL(thrown, r.message != nullptr);
        if (!thrown)
            MINITEST_CHECK_EQUAL(p.cla_ids().size(), 2u); // after the hidden one
    }
    rt::parameter<std::string> p("p", "");
    p.add_identifier("--", "p", " = ");
    // Blanks around the separator are trimmed before it is stored: " = " becomes "=".
    MINITEST_CHECK_EQUAL(p.cla_ids().back().m_value_separator, std::string("="));
    // The constructor has already added an identifier made of the prefix "////" and the
    // parameter's own name. It stays in front, so identifiers added later are found with back().
    MINITEST_CHECK_EQUAL(p.cla_ids().front().m_prefix, std::string("////"));
    MINITEST_CHECK_EQUAL(p.cla_ids().front().m_tag, std::string("p"));
}

MINITEST_CASE(optional_value_needs_a_visible_separator_except_on_flags) {
    rt::parameter<unsigned> seed("random", "");
    // The optional value has to be set first, since the separator is checked against it at the
    // moment the identifier is added.
    seed.set_optional_value(1);
    MINITEST_CHECK_THROWS(
        seed.add_identifier("--", "random", " "), rt::invalid_cla_id, [](auto const& e) {
            MINITEST_CHECK_EQUAL(message_of(e),
                                 std::string("Parameter random with optional value attribute "
                                             "can't use space as value separator."));
        });
    rt::option flag("version", "");
    flag.add_identifier("--", "version", " ");
    // A flag may also go without a value, yet a blank separator is accepted here. Trimming leaves
    // it empty, and the usage text shows it as a blank again.
    MINITEST_CHECK_EQUAL(flag.cla_ids().back().m_value_separator, std::string());

    rt::parameter<std::string, rt::args_amount::repeatable> list("run_test", "");
    MINITEST_CHECK_THROWS(list.set_optional_value("x"), rt::invalid_param_spec, [](auto const& e) {
        MINITEST_CHECK_EQUAL(message_of(e), std::string("Parameter run_test is repeatable and "
                                                        "can't have optional_value."));
    });
}

MINITEST_CASE(boolean_values) {
    struct row {
        char const* text;
        bool value;
    };
    // Blanks, tabs and newlines around the word are ignored, and so is letter case. Empty text
    // counts as true, which lets a flag be switched on by its bare name.
    row const rows[] = {{" yes ", true},  {"y", true},     {"True", true}, {"", true},
                        {"\t1\n", true},  {"no", false},   {"N", false},   {"0", false},
                        {"false", false}, {"FaLsE", false}};
    rt::option flag("flag", "");
    for (row const& r : rows) {
        rt::arguments_store store;
        flag.store_value(r.text, false, store);
        MINITEST_CHECK_EQUAL(store.get<bool>("flag"), r.value);
    }
    // Near misses: another digit, a word with one letter too many, an unknown word, and a carriage
    // return, which is not trimmed like the white space above.
    for (char const* bad : {"2", "yess", "maybe", "\r"}) {
        rt::arguments_store store;
        MINITEST_CHECK_THROWS(
            flag.store_value(bad, false, store), rt::format_error, [&](auto const& e) {
                MINITEST_CHECK_EQUAL(e.msg,
                                     std::string(bad) + " can't be interpreted as bool value.");
                MINITEST_CHECK_EQUAL(e.param_name, std::string("flag"));
            });
        // The text is interpreted before anything is stored, so a failed conversion leaves no
        // entry behind.
        MINITEST_CHECK(!store.has("flag"));
    }
}

MINITEST_CASE(negative_form_of_flags) {
    // The default is true so that store_default below visibly replaces the false stored by the
    // negative form.
    rt::option flag("flag", "", "", true, "");
    rt::arguments_store store;
    // The second argument marks the negative form. It stores false for an empty text and refuses
    // any value, even a valid one such as "yes".
    flag.store_value("", true, store);
    MINITEST_CHECK_EQUAL(store.get<bool>("flag"), false);
    MINITEST_CHECK_THROWS(
        flag.store_value("yes", true, store), rt::format_error, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg,
                                 std::string("Can't set value to negative form of the argument."));
        });
    flag.store_default(store);
    MINITEST_CHECK_EQUAL(store.get<bool>("flag"), true);
}

MINITEST_CASE(numbers_take_the_whole_text) {
    rt::parameter<unsigned long> number("count", "");
    rt::arguments_store store;
    number.store_value("12", false, store);
    MINITEST_CHECK_EQUAL(store.get<unsigned long>("count"), 12ul);
    // Unlike booleans, numbers are not trimmed: "12 " fails because of its trailing blank. Text
    // left over after the digits is an error, not ignored.
    for (char const* bad : {"12 ", "12x", "x", "1.5"}) {
        MINITEST_CHECK_THROWS(
            number.store_value(bad, false, store), rt::format_error, [&](auto const& e) {
                MINITEST_CHECK_EQUAL(
                    e.msg, std::string(bad) + " can't be interpreted as value of parameter count.");
            });
    }
    // An empty value is the optional value, without interpretation.
    rt::parameter<unsigned int> seed("random", "");
    // Two different numbers tell the cases apart: 1 when the parameter is given without a value, 0
    // when it is not given at all.
    seed.set_optional_value(1).set_default_value(0);
    seed.store_value("", false, store);
    MINITEST_CHECK_EQUAL(store.get<unsigned int>("random"), 1u);
    seed.store_default(store);
    MINITEST_CHECK_EQUAL(store.get<unsigned int>("random"), 0u);
}

MINITEST_CASE(enumerations_match_names_exactly) {
    // Two names may stand for one value: "HRF" and "CLF" both give format_hrf. The stored value
    // therefore doesn't tell which name was used.
    rt::enum_parameter<ut::output_format> format(
        "log_format", "", "", "",
        {{"HRF", ut::format_hrf}, {"CLF", ut::format_hrf}, {"XML", ut::format_xml}});
    rt::arguments_store store;
    format.store_value("CLF", false, store);
    MINITEST_CHECK_EQUAL(store.get<ut::output_format>("log_format"), ut::format_hrf);
    format.store_value("XML", false, store);
    MINITEST_CHECK_EQUAL(store.get<ut::output_format>("log_format"), ut::format_xml);
    MINITEST_CHECK_THROWS(
        format.store_value("xml", false, store), rt::format_error, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg, std::string("xml is not a valid enumeration "
                                                    "value name for parameter "
                                                    "log_format."));
        });
    std::ostringstream hint;
    format.write_value_hint(hint);
    // The hint is put together from the names in the order of the table, aliases included. A hint
    // set explicitly replaces it.
    MINITEST_CHECK_EQUAL(hint.str(), std::string("<HRF|CLF|XML>"));
    format.set_value_hint("<format>");
    hint.str("");
    format.write_value_hint(hint);
    MINITEST_CHECK_EQUAL(hint.str(), std::string("<format>"));
}

MINITEST_CASE(repeatable_texts_accumulate_in_order) {
    rt::parameter<std::string, rt::args_amount::repeatable> filters("run_test", "");
    rt::arguments_store store;
    filters.store_value("a", false, store);
    filters.store_value("b", false, store);
    // A repeatable parameter keeps a single vector under its name, so it must be read as a vector
    // of the element type and not as the element itself.
    auto const& values = store.get<std::vector<std::string>>("run_test");
    MINITEST_CHECK_EQUAL(values.size(), 2u);
    MINITEST_CHECK(values == (std::vector<std::string>{"a", "b"}));
    // No default was set, yet the parameter reports one: for a repeatable parameter it is the
    // empty list.
    MINITEST_CHECK(filters.p_repeatable && filters.p_has_default_value);
    // Storing the default replaces the collected "a" and "b" instead of adding to them.
    filters.store_default(store);
    MINITEST_CHECK(store.get<std::vector<std::string>>("run_test").empty());
}

MINITEST_CASE(reading_a_missing_or_mistyped_argument_fails) {
    rt::arguments_store store;
    store.set<bool>("flag", true);
    // The type asked for must be the type stored; a bool is not converted to text. A missing name
    // raises a different error, so callers can tell the two apart.
    MINITEST_CHECK_THROWS(store.get<std::string>("flag"), rt::arg_type_mismatch, [](auto const& e) {
        MINITEST_CHECK_EQUAL(e.msg, std::string("Access with invalid type for argument "
                                                "corresponding to parameter flag"));
    });
    MINITEST_CHECK_THROWS(
        store.get<bool>("other"), rt::access_to_missing_argument, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg,
                                 std::string("There is no argument provided for parameter other"));
        });
    // A key given as a temporary text stays valid.
    store.set(std::string("temporary"), 5u);
    MINITEST_CHECK_EQUAL(store.get<unsigned>("temporary"), 5u);
    store.set<unsigned>("temporary", 6u);
    MINITEST_CHECK_EQUAL(store.get<unsigned>("temporary"), 6u);
    // Setting "temporary" a second time replaced its value, so the entries are "flag" and
    // "temporary".
    MINITEST_CHECK_EQUAL(store.size(), 2u);
    store.clear();
    MINITEST_CHECK(!store.has("flag"));
}

MINITEST_CASE(parameter_names_are_unique_and_ordered) {
    rt::parameters_store store;
    store.add(rt::option("zeta", ""));
    store.add(rt::option("alpha", ""));
    store.add(rt::option("Beta", ""));
    MINITEST_CHECK_THROWS(
        store.add(rt::option("alpha", "")), rt::duplicate_param, [](auto const& e) {
            MINITEST_CHECK_EQUAL(e.msg, std::string("Parameter alpha is duplicate."));
        });
    std::string order;
    for (auto const& [name, param] : store.all())
        order += name + " ";
    // The order is that of the character codes, not of registration or the alphabet: upper case
    // "B" comes before lower case "a".
    MINITEST_CHECK_EQUAL(order, std::string("Beta alpha zeta "));
    MINITEST_CHECK(store.find("zeta") != nullptr);
    // Lookup needs the full name; a leading part such as "zet" finds nothing.
    MINITEST_CHECK(store.find("zet") == nullptr);
}

MINITEST_CASE(usage_of_one_parameter) {
    rt::option flag("catch_system_errors", "Allows to switch.", "", true, "Long help text.");
    // The fourth argument allows the negative form, which is why "[no_]" appears in the long
    // identifier below and not in the short one.
    flag.add_identifier("--", "catch_system_errors", "=", true);
    flag.add_identifier("-", "s", " ");
    std::ostringstream os;
    // "no_" is the negation prefix to print. Brackets around the separator and value mark them as
    // optional, as they are for a flag.
    flag.write_help(os, "no_", false);
    MINITEST_CHECK_EQUAL(os.str(), std::string("  catch_system_errors\n"
                                               "    Allows to switch.\n"
                                               "    --[no_]catch_system_errors[=<boolean value>]\n"
                                               "    -s[ <boolean value>]\n"
                                               "\n"
                                               "  Long help text."));
    rt::parameter<std::string> sink("log_sink", "");
    sink.add_identifier("--", "log_sink", "=");
    os.str("");
    sink.write_usage(os, "no_", false);
    // An empty description leaves no line behind. The value is required here, so it has no
    // brackets, and without a hint of its own it is printed as "<value>".
    MINITEST_CHECK_EQUAL(os.str(), std::string("  log_sink\n    --log_sink=<value>\n"));
}

MINITEST_MAIN()
