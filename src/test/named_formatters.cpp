// The registry of formatters selected by name.
#include "test/named_formatters.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/output/named_formatter.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quill::unit_test {
namespace {

// Registered formats take the values from here up, in the order registered.
constexpr int first_registered_format = 0x100;

struct registered_formatter {
    std::string name;
    log_formatter_factory make;
};

// An entry's index is part of its format value, so entries are only appended; removing or
// reordering them would make a value stand for another formatter.
struct formatter_registry {
    std::vector<registered_formatter> entries;
    std::string refused; // why the first refused registration was refused
};

// Constructed on first use, so a registration made from a static initialiser of another source
// finds it ready.
formatter_registry& registry() {
    static formatter_registry r;
    return r;
}

} // namespace

// Does not throw on a bad registration: it keeps the first reason and leaves the formatter out,
// and check_formatter_registrations throws that reason later.
void register_log_formatter(cstring name, log_formatter_factory make) {
    formatter_registry& r = registry();
    std::string const text(name.begin(), name.end());
    std::string why;
    output_format builtin = format_hrf;
    // Commas and colons separate the parts of a logger definition, so a name holding one could not
    // be selected there.
    if (text.empty() || make == nullptr)
        why = "a log formatter is registered without a name or a formatter";
    else if (text.find_first_of(",: ") != std::string::npos)
        why = "the log formatter name '" + text + "' holds one of ',', ':' or ' '";
    else if (value_from_name(logger_format_names, name, builtin))
        why = "the log formatter name '" + text + "' is the name of a built-in log format";
    for (registered_formatter const& e : r.entries)
        if (why.empty() && e.name == text)
            why = "the log formatter name '" + text + "' is registered twice";
    if (!why.empty()) {
        if (r.refused.empty())
            r.refused = why;
        return;
    }
    r.entries.push_back({text, make});
}

namespace impl {

// The first registered name gets 0x100, the second 0x101, and so on.
std::vector<std::pair<std::string, output_format>> registered_format_names() {
    std::vector<std::pair<std::string, output_format>> names;
    std::vector<registered_formatter> const& entries = registry().entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        names.emplace_back(entries[i].name,
                           static_cast<output_format>(first_registered_format + int(i)));
    return names;
}

bool is_registered_format(output_format f) {
    // Signed, so that a built-in value gives a negative index and is rejected before the cast to
    // an unsigned type.
    int const i = static_cast<int>(f) - first_registered_format;
    return i >= 0 && static_cast<std::size_t>(i) < registry().entries.size();
}

// The value must be one that is_registered_format accepts; the index is used unchecked.
unit_test_log_formatter* make_registered_formatter(output_format f) {
    return registry().entries[static_cast<std::size_t>(f) - first_registered_format].make();
}

void check_formatter_registrations() {
    if (!registry().refused.empty())
        throw framework::setup_error(registry().refused);
}

} // namespace impl
} // namespace quill::unit_test
