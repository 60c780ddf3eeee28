// The untyped half of parameterised test cases: their suites, the names of
// their instances and the errors of their data sources.
#include <quill/test/framework.hpp>
#include <quill/test/tree/data.hpp>
#include <quill/test/tree/parameterized.hpp>

#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace quill::unit_test::ut_detail {
namespace {

bool is_identifier_char(char c) {
    // The cast matters: std::isalnum is undefined for negative values, which a plain char can
    // hold.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Returns a view into the same characters, empty if the text is all white space.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
        text.remove_suffix(1);
    return text;
}

// The entries of "(a, b<c, d>, e)" split at the commas outside brackets and
// literals; no entries for "()".
std::vector<std::string_view> top_level_entries(cstring list) {
    // The entries are views into list, whose characters must outlive them.
    std::string_view text = trimmed(std::string_view(list.begin(), list.size()));
    // The outer brackets have to go first, or every comma would sit at depth 1 and none would
    // split.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    std::vector<std::string_view> entries;
    // Without this, "()" would yield one empty entry from the final push_back.
    if (trimmed(text).empty())
        return entries;
    int depth = 0;
    // Holds the character that opened the literal, so an apostrophe inside a string does not end
    // it.
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (quote != 0) {
            // Skips the escaped character, so that \" does not close the literal.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '<' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']' || c == '}') {
            // In "a, b<c, d>, e" the comma after c is met at depth 1 and does not split, giving
            // three entries.
            --depth;
        } else if (c == ',' && depth == 0) {
            entries.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last entry has no comma behind it.
    entries.push_back(trimmed(text.substr(start)));
    return entries;
}

// The text up to a default argument's '=' outside brackets.
std::string_view without_default(std::string_view entry) {
    // "std::pair<int, int> p = {}" becomes "std::pair<int, int> p", while an '=' within brackets
    // is passed over.
    int depth = 0;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        char const c = entry[i];
        if (c == '(' || c == '<' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == '>' || c == ']' || c == '}')
            --depth;
        else if (c == '=' && depth == 0)
            return trimmed(entry.substr(0, i));
    }
    return entry;
}

// "#1" for the first; appended, since g++ 12 at -O3 warns of "#" + string.
std::string position_name(std::size_t index) {
    std::string name(1, '#');
    name += std::to_string(index + 1);
    return name;
}

} // namespace

generated_suite_registrar::generated_suite_registrar(cstring name, cstring file, std::size_t line,
                                                     generator_ptr gen,
                                                     decorator::collector_t& decorators) {
    // The new suite goes under the suite that is current at registration, and the generator and
    // its decorators go into the new suite.
    test_suite* suite = new test_suite(name, file, line);
    framework::current_auto_test_suite().add(suite);
    suite->add(std::move(gen), decorators);
}

// Takes the identifier at the end of each declaration: "(int a = 3, int)" gives "a" and "#2".
std::vector<std::string> parameter_names(cstring parameter_list) {
    std::vector<std::string> names;
    for (std::string_view entry : top_level_entries(parameter_list)) {
        std::string_view const declaration = without_default(entry);
        std::size_t begin = declaration.size();
        while (begin > 0 && is_identifier_char(declaration[begin - 1]))
            --begin;
        std::string_view const name = declaration.substr(begin);
        // An unnamed parameter ("int") or one whose name is not last ("int (&a)[2]").
        bool const named = !name.empty() && begin > 0 && std::isdigit(name.front()) == 0;
        // names.size() is the index of this parameter, so position names count the named ones too.
        names.push_back(named ? std::string(name) : position_name(names.size()));
    }
    return names;
}

std::vector<std::string> type_case_names(cstring type_list, std::size_t count) {
    std::vector<std::string_view> const entries = top_level_entries(type_list);
    std::vector<std::string> names;
    // The text need not spell out the types: an alias such as "my_types" is one entry, and with a
    // count of 3 the names become "0", "1" and "2".
    if (entries.size() != count) {
        for (std::size_t i = 0; i < count; ++i)
            names.push_back(std::to_string(i));
        return names;
    }
    for (std::string_view entry : entries) {
        std::string name;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            char const c = entry[i];
            // Both colons become one underscore: "std::string" gives "std_string".
            if (c == ':' && i + 1 < entry.size() && entry[i + 1] == ':') {
                name += '_';
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                // One '_' between two words, none around punctuation.
                if (!name.empty() && std::isalnum(static_cast<unsigned char>(name.back())) != 0 &&
                    i + 1 < entry.size() && is_identifier_char(entry[i + 1]))
                    name += '_';
            } else if (c == '*') {
                // With the space rule above, "unsigned int*" becomes "unsigned_int_ptr".
                name += "_ptr";
            } else if (c == '&') {
                name += "_ref";
            } else if (c == ',' || c == ':' || c == '/' || c == '@' || c == '+' || c == '!') {
                // The space after a comma adds nothing more, as the name then ends in '_':
                // "pair<int, long>" gives "pair<int_long>".
                name += '_';
            } else {
                name += c;
            }
        }
        names.push_back(name);
    }
    return names;
}

// Must be called from within a catch handler: the bare throw picks up the exception being handled,
// and with none it calls std::terminate. Either way out is a setup_error that names the test case.
void rethrow_source_failure(cstring case_name) {
    std::string const head =
        "the data source of '" + std::string(case_name.begin(), case_name.end()) + "' failed: ";
    try {
        throw;
    } catch (std::exception const& e) {
        throw framework::setup_error(head + e.what());
    } catch (...) {
        throw framework::setup_error(head + "an exception of unknown type");
    }
}

// The name is the bare index, \"0\" for the first instance. The caller receives ownership of the
// new test case.
test_case* make_instance(std::size_t index, cstring file, std::size_t line,
                         function<void()> const& body) {
    std::string const name = std::to_string(index);
    return new test_case(cstring(name), file, line, body);
}

void throw_zip_size_mismatch(std::size_t left, std::size_t right) {
    throw framework::setup_error("data::zip of datasets of different sizes: " +
                                 std::to_string(left) + " and " + std::to_string(right));
}

// Stepping by 0 would never get from the start of a range to its end.
void throw_zero_range_step() {
    throw framework::setup_error("data::range with a step of 0");
}

} // namespace quill::unit_test::ut_detail
