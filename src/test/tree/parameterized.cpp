// The untyped half of parameterised test cases: their suites, the names of
// their instances and the errors of their data sources.
#include <quill/test/framework.hpp>
#include <quill/test/tree/data.hpp>
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/typed.hpp>

#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace quill::unit_test::ut_detail {
namespace {

// The cast is needed because std::isalnum is undefined for a negative char.
bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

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
    // The entries are views into the caller's list, so they must not outlive its text.
    std::string_view text = trimmed(std::string_view(list.begin(), list.size()));
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    std::vector<std::string_view> entries;
    // Without this test the push after the loop would give "()" one empty entry.
    if (trimmed(text).empty())
        return entries;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        // Inside a literal only its own quote character ends it, so the comma in "a,b" and the
        // apostrophe in "it's" do not count. A backslash skips the next character, which keeps an
        // escaped quote from ending the literal.
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '<' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // For "(a, b<c, d>, e)" the comma after c is met at depth 1 and skipped, which leaves
            // the entries "a", "b<c, d>" and "e".
            entries.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last entry has no comma after it. A trailing comma therefore gives an empty last entry.
    entries.push_back(trimmed(text.substr(start)));
    return entries;
}

// The text up to a default argument's '=' outside brackets.
std::string_view without_default(std::string_view entry) {
    // Depth keeps an '=' within brackets from ending the declaration: "int n = f(1)" becomes "int
    // n", while an entry without a default comes back whole.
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

// The parameterised case becomes a suite of its own within the current automatic suite, and the
// generator's cases go into it together with the decorators collected for it.
generated_suite_registrar::generated_suite_registrar(cstring name, cstring file, std::size_t line,
                                                     generator_ptr gen,
                                                     decorator::collector_t& decorators) {
    test_suite* suite = new test_suite(name, file, line);
    framework::current_auto_test_suite().add(suite);
    suite->add(std::move(gen), decorators);
}

// Takes the trailing identifier of each declaration: "(int n, char const* s = 0)" gives "n" and
// "s". There is one name for each entry, in order, so names can be matched with values by index.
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
        // names.size() is the index of the current entry, so an unnamed second parameter is called
        // "#2".
        names.push_back(named ? std::string(name) : position_name(names.size()));
    }
    return names;
}

namespace {

// A case name for a type as written: "std::vector<int>" is "std_vector<int>",
// "char const*" is "char_const_ptr"; the characters that mean something in
// run filters are replaced.
std::string type_case_name(std::string_view entry) {
    // "std::map<int, char*>" becomes "std_map<int_char_ptr>": the comma turns into '_', and the
    // space after it adds nothing because the name no longer ends in a letter or digit.
    std::string name;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        char const c = entry[i];
        if (c == ':' && i + 1 < entry.size() && entry[i + 1] == ':') {
            name += '_';
            // Skips the second colon, so that "::" gives one '_' and not two.
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            // One '_' between two words, none around punctuation.
            if (!name.empty() && std::isalnum(static_cast<unsigned char>(name.back())) != 0 &&
                i + 1 < entry.size() && is_identifier_char(entry[i + 1]))
                name += '_';
        } else if (c == '*') {
            name += "_ptr";
        } else if (c == '&') {
            name += "_ref";
        } else if (c == ',' || c == ':' || c == '/' || c == '@' || c == '+' || c == '!') {
            name += '_';
        } else {
            name += c;
        }
    }
    return name;
}

// The type in the compiler's text of a function template over it: "... [with
// T = int]" (g++), "... [T = int]" (clang), "...type_text<int>(void)" (MSVC).
std::string_view type_of_signature(std::string_view text) {
    // Tries the g++ and clang form first; the MSVC form has no "T = " and is cut out by its
    // brackets further down.
    std::size_t const at = text.find("T = ");
    if (at != std::string_view::npos) {
        std::string_view type = text.substr(at + 4);
        // g++ may go on with "; <alias> = ..." after the type.
        int depth = 0;
        // Ends at the ']' or ';' outside brackets. In "T = int [3]]" the first ']' only closes the
        // array bound, so the type is "int [3]".
        for (std::size_t i = 0; i < type.size(); ++i) {
            char const c = type[i];
            if (c == '<' || c == '(' || c == '[')
                ++depth;
            else if ((c == '>' || c == ')') && depth > 0)
                --depth;
            else if ((c == ']' && depth == 0) || (c == ';' && depth == 0))
                return trimmed(type.substr(0, i));
            else if (c == ']')
                --depth;
        }
        return trimmed(type);
    }
    // The last ">(" is searched, so that a type with template arguments of its own stays whole. In
    // "type_text<int>(void)" open is 0 and close is 13, which gives the 3 characters from 10 on. A
    // text of neither form is returned unchanged.
    std::size_t const open = text.find("type_text<");
    std::size_t const close = text.rfind(">(");
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 10)
        return trimmed(text.substr(open + 10, close - open - 10));
    return text;
}

// The compiler's name of a type the way it is written in code: "short"
// for "short int", "std::string" for "std::__cxx11::basic_string<char>".
std::string as_written(std::string_view compiler_name) {
    std::string name(compiler_name);
    // Goes on behind each replacement, so a replacement that contains the searched text cannot
    // loop.
    auto replace_all = [&name](std::string_view from, std::string_view to) {
        for (std::size_t at = name.find(from); at != std::string::npos;
             at = name.find(from, at + to.size()))
            name.replace(at, from.size(), to);
    };
    // Must come first: only once "__cxx11::" is gone does the next replacement find
    // "std::basic_string<char>".
    replace_all("std::__cxx11::", "std::");
    replace_all("std::basic_string<char>", "std::string");
    static constexpr std::string_view integers[][2] = {
        {"short int", "short"},         {"short unsigned int", "unsigned short"},
        {"long int", "long"},           {"long unsigned int", "unsigned long"},
        {"long long int", "long long"}, {"long long unsigned int", "unsigned long long"},
        {"unsigned int", "unsigned"}};
    // Compares the whole name, so "long int" becomes "long" but "std::vector<long int>" keeps its
    // spelling.
    for (auto const& [from, to] : integers)
        if (name == from)
            return std::string(to);
    return name;
}

// Hands out one test case per entry of a type list, in list order. The entries are not copied, so
// the array must outlive the generator.
class typed_case_generator final : public test_unit_generator {
public:
    typed_case_generator(cstring written_list, typed_case_entry const* entries, std::size_t count,
                         cstring file, std::size_t line)
        : m_written_list(written_list), m_entries(entries), m_count(count), m_file(file),
          m_line(line) {}

    // Null marks the end, after m_count cases. next() is const, hence the mutable position and
    // names.
    test_unit* next() const override {
        if (m_next == m_count)
            return nullptr;
        // The names are made at the first call and kept; m_names and m_entries share their
        // indexes.
        if (m_names.empty())
            m_names = type_case_names(m_written_list, m_entries, m_count);
        typed_case_entry const& entry = m_entries[m_next];
        test_case* tc = new test_case(m_names[m_next], m_file, m_line, entry.body);
        ++m_next;
        if (entry.fixture != nullptr)
            tc->decorators.push_back(make_counted<decorator::fixture_t>(entry.fixture()));
        return tc;
    }

private:
    static std::vector<std::string>
    type_case_names(cstring written_list, typed_case_entry const* entries, std::size_t count) {
        // The written list is used only if it shows each type. "(int, char)" for 2 types does; a
        // single alias standing for 3 types does not, and its names come from the compiler's text
        // for each type.
        if (top_level_entries(written_list).size() == count)
            return ut_detail::type_case_names(written_list, count);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i)
            names.push_back(type_case_name(as_written(type_of_signature(entries[i].type_text()))));
        return names;
    }

    cstring m_written_list;
    typed_case_entry const* m_entries;
    std::size_t m_count;
    cstring m_file;
    std::size_t m_line;
    mutable std::vector<std::string> m_names;
    mutable std::size_t m_next = 0;
};

} // namespace

// When the written entries do not match count, the names are the indexes "0", "1" and so on.
std::vector<std::string> type_case_names(cstring type_list, std::size_t count) {
    std::vector<std::string_view> const entries = top_level_entries(type_list);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(entries.size() == count ? type_case_name(entries[i]) : std::to_string(i));
    return names;
}

generator_ptr make_typed_generator(cstring written_list, typed_case_entry const* entries,
                                   std::size_t count, cstring file, std::size_t line) {
    return make_counted<typed_case_generator>(written_list, entries, count, file, line);
}

// Must be called from within a catch handler: the bare throw raises the exception being handled
// again to find its type, and without one it ends the program.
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

// Instances are named by their index from 0, unlike unnamed parameters, which position_name counts
// from 1.
test_case* make_instance(std::size_t index, cstring file, std::size_t line,
                         function<void()> const& body) {
    std::string const name = std::to_string(index);
    return new test_case(cstring(name), file, line, body);
}

void throw_zip_size_mismatch(std::size_t left, std::size_t right) {
    throw framework::setup_error("data::zip of datasets of different sizes: " +
                                 std::to_string(left) + " and " + std::to_string(right));
}

void throw_zero_range_step() {
    throw framework::setup_error("data::range with a step of 0");
}

} // namespace quill::unit_test::ut_detail
