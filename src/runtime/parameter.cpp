/*
 * Checks and stores the command line ids of a parameter, turns option texts into bool values, and
 * prints usage and help. The basic_param constructor registers the name as an id under
 * hidden_prefix, which write_usage leaves out; further ids come through add_cla_id. write_help
 * starts with the output of write_usage, which leaves the tag and the value hint to
 * write_identifier and write_value_hint, and option has its own forms of both. parameters_store
 * keeps clones keyed by name, so a parameter has to be complete before it is added.
 */
#include <quill/runtime/parameter.hpp>

#include "runtime/cla_chars.hpp"
#include "runtime/color.hpp"
#include "runtime/paragraph.hpp"

#include <ostream>

namespace quill::runtime {

using detail::is_name_char;
using detail::is_prefix_char;
using detail::is_separator_char;

namespace {

// The result points into text; a text of blanks only gives an empty one.
cstring trim_blanks(cstring text) noexcept {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    char const* first = text.begin();
    char const* last = text.end();
    while (first != last && blank(*first))
        ++first;
    while (first != last && blank(*(last - 1)))
        --last;
    return cstring(first, last);
}

// Only text is folded, so upper has to be given in capitals. The cast keeps characters above 127
// within the range that toupper accepts.
bool equal_ignoring_case(cstring text, char const* upper) noexcept {
    cstring other(upper);
    if (text.size() != other.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != other[i])
            return false;
    return true;
}

} // namespace

basic_param::basic_param(std::string name, std::string description, std::string env_var,
                         std::string help)
    : p_name(std::move(name)), p_description(std::move(description)), p_help(std::move(help)),
      p_env_var(std::move(env_var)) {
    add_cla_id(hidden_prefix, p_name, ":", false, true);
}

basic_param::~basic_param() = default;

// Every check comes before the id is stored, so a throw leaves m_cla_ids as it was.
void basic_param::add_cla_id(cstring prefix, cstring tag, cstring value_separator, bool negatable,
                             bool check_separator) {
    if (tag.empty())
        throw invalid_cla_id(tag) << "Parameter can't have an empty name.";
    if (prefix.empty())
        throw invalid_cla_id(tag) << "Parameter " << tag << " can't have an empty prefix.";
    if (value_separator.empty())
        throw invalid_cla_id(tag) << "Parameter " << tag << " can't have an empty value separator.";
    // A separator made of blanks passes the test above and becomes empty here. It is stored empty,
    // and write_usage prints it as one space.
    cstring const separator = trim_blanks(value_separator);
    // With an optional value, a word after a blank could be either the value or the next argument.
    if (separator.empty() && check_separator && p_has_optional_value)
        throw invalid_cla_id(tag) << "Parameter " << tag
                                  << " with optional value attribute can't use space as value "
                                     "separator.";
    for (char c : prefix)
        if (!is_prefix_char(c))
            throw invalid_cla_id(tag)
                << "Parameter " << tag << " has invalid characters in prefix.";
    for (char c : tag)
        if (!is_name_char(c))
            throw invalid_cla_id(tag) << "Parameter " << tag << " has invalid characters in name.";
    for (char c : separator)
        if (!is_separator_char(c))
            throw invalid_cla_id(tag)
                << "Parameter " << tag << " has invalid characters in value separator.";
    m_cla_ids.push_back(cla_id{prefix.str(), tag.str(), separator.str(), negatable});
}

void basic_param::write_usage(std::ostream& os, cstring negation_prefix, bool use_color) const {
    os << "  ";
    {
        detail::scoped_color c(os, use_color, detail::attr_bright, detail::color_green);
        os << p_name;
    }
    os << '\n';
    if (!p_description.empty()) {
        detail::print_paragraph(os, p_description, "    ");
        os << '\n';
    }
    for (cla_id const& id : m_cla_ids) {
        if (id.m_prefix == hidden_prefix)
            continue;
        // A negatable option with prefix --, tag color, separator =, value hint on|off and
        // negation prefix no_ is printed as --[no_]color[=on|off].
        os << "    " << id.m_prefix;
        write_identifier(os, id.m_tag, id.m_negatable ? negation_prefix : cstring(), use_color);
        // This scope lasts to the end of the pass, so the brackets, the separator, the hint and
        // the line end all fall within it.
        detail::scoped_color c(os, use_color, detail::attr_bright, detail::color_yellow);
        if (p_has_optional_value)
            os << '[';
        if (id.m_value_separator.empty())
            os << ' ';
        else
            os << id.m_value_separator;
        write_value_hint(os);
        if (p_has_optional_value)
            os << ']';
        os << '\n';
    }
}

void basic_param::write_help(std::ostream& os, cstring negation_prefix, bool use_color) const {
    write_usage(os, negation_prefix, use_color);
    if (!p_help.empty()) {
        os << '\n';
        detail::print_paragraph(os, p_help, "  ");
    }
}

// The negation prefix has no effect here; only the form in option prints it.
void basic_param::write_identifier(std::ostream& os, cstring tag, cstring, bool) const {
    os << tag;
}

void basic_param::write_value_hint(std::ostream& os) const {
    if (p_value_hint.empty())
        os << "<value>";
    else
        os << p_value_hint;
}

option::option(std::string name, std::string description)
    : option(std::move(name), std::move(description), std::string(), false, std::string()) {}

option::option(std::string name, std::string description, std::string env_var, std::string help)
    : option(std::move(name), std::move(description), std::move(env_var), false, std::move(help)) {}

option::option(std::string name, std::string description, std::string env_var, bool default_value,
               std::string help)
    : basic_param(std::move(name), std::move(description), std::move(env_var), std::move(help)),
      m_default_value(default_value) {
    // Set after basic_param has registered the hidden id, so the rule on blank separators applies
    // to the ids added later.
    p_has_optional_value = true;
    // Makes finalize_arguments store m_default_value when nothing else has set the option.
    p_has_default_value = true;
}

std::shared_ptr<basic_param> option::clone() const {
    return std::make_shared<option>(*this);
}

// Blanks around the word and its case do not matter: " yes " gives true and "n" gives false.
// Blanks alone count as true, and any other word throws.
bool option::interpret(cstring name, cstring value) {
    cstring const text = trim_blanks(value);
    if (text.empty())
        return true;
    for (char const* yes : {"YES", "Y", "1", "TRUE"})
        if (equal_ignoring_case(text, yes))
            return true;
    for (char const* no : {"NO", "N", "0", "FALSE"})
        if (equal_ignoring_case(text, no))
            return false;
    throw format_error(name) << value << " can't be interpreted as bool value.";
}

void option::store_value(cstring value, bool negative_form, arguments_store& store) const {
    // Without a value the option takes m_optional_value, or the opposite in the negative form. An
    // environment variable set to nothing arrives here too, as a positive form.
    if (value.empty()) {
        store.set(p_name, negative_form ? !m_optional_value : m_optional_value);
        return;
    }
    // The negative form already states the value, so a text given along with it is refused.
    if (negative_form)
        throw format_error(p_name) << "Can't set value to negative form of the argument.";
    store.set(p_name, interpret(p_name, value));
}

void option::store_default(arguments_store& store) const {
    store.set(p_name, m_default_value);
}

void option::write_identifier(std::ostream& os, cstring tag, cstring negation_prefix,
                              bool use_color) const {
    if (!negation_prefix.empty()) {
        detail::scoped_color c(os, use_color, detail::attr_bright, detail::color_yellow);
        os << '[' << negation_prefix << ']';
    }
    os << tag;
}

void option::write_value_hint(std::ostream& os) const {
    if (p_value_hint.empty())
        os << "<boolean value>";
    else
        os << p_value_hint;
}

namespace detail {

// Joins the names with bars inside angle brackets; an empty list leaves just the brackets.
void write_enum_value_hint(std::ostream& os, std::vector<std::string> const& names) {
    os << '<';
    for (std::size_t i = 0; i < names.size(); ++i)
        os << (i ? "|" : "") << names[i];
    os << '>';
}

} // namespace detail

void parameters_store::add(basic_param const& param) {
    if (m_parameters.count(param.p_name))
        throw duplicate_param(param.p_name) << "Parameter " << param.p_name << " is duplicate.";
    m_parameters.emplace(param.p_name, param.clone());
}

// The caller shares ownership of the stored clone, and gets nullptr for an unknown name.
std::shared_ptr<basic_param> parameters_store::find(cstring name) const {
    auto found = m_parameters.find(name.str());
    return found == m_parameters.end() ? nullptr : found->second;
}

} // namespace quill::runtime
