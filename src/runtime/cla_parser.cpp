/*
 * Matches command-line tokens against the registered parameter ids, stores their values and leaves
 * the other tokens in argv. The constructor builds one character trie per id prefix, and locate
 * walks it for parse, usage and help, so that shortened names work and typos bring suggestions.
 * parse splits a token into prefix, name, separator and value, lets the parameter store the value
 * and removes what it consumed. It also records the program name that usage and help print, so it
 * should run before them.
 */
#include <quill/runtime/cla/parser.hpp>

#include "runtime/cla_chars.hpp"
#include "runtime/color.hpp"
#include "runtime/paragraph.hpp"

#include <cstring>
#include <iostream>

namespace quill::runtime::cla {

using rt_cla_detail::parameter_trie;

using runtime::detail::is_name_char;
using runtime::detail::is_prefix_char;
using runtime::detail::is_separator_char;

namespace {

void add_candidate(parameter_trie& node, cla_id const& id, bool ends_here,
                   std::shared_ptr<basic_param> const& param) {
    // No id may equal or begin another one in the same trie, so a full name is never ambiguous.
    // With log registered, log_level meets the final node at "g"; in the opposite order, log ends
    // at a node that already has a candidate. In both cases back() is the older id.
    if (node.m_final || (ends_here && !node.m_id_candidates.empty()))
        throw conflicting_param(param->p_name)
            << "Parameter cla id " << id.m_tag << " conflicts with the "
            << "parameter cla id " << node.m_id_candidates.back()->m_tag;
    // The node keeps the address of the id, not a copy, so the ids must stay in place as long as
    // the parser is used.
    node.m_id_candidates.push_back(&id);
    node.m_final = ends_here;
    // The parameter is kept only while a single id passes through the node. locate reads it just
    // in that case, so it is never the empty pointer left by the reset.
    if (node.m_id_candidates.size() == 1)
        node.m_param_candidate = param;
    else
        node.m_param_candidate.reset();
}

// Removes `count` tokens at `index`, moving the following ones down.
void remove_tokens(int& argc, char** argv, int index, int count) {
    // With argc 5, index 2 and count 2, argv[4] moves to argv[2], slots 3 and 4 become null and
    // argc ends at 3.
    for (int i = index; i + count < argc; ++i)
        argv[i] = argv[i + count];
    for (int i = argc - count; i < argc; ++i)
        argv[i] = nullptr;
    argc -= count;
}

} // namespace

parser::parser(parameters_store const& parameters, cstring end_of_params, cstring negation_prefix)
    : m_end_of_param_indicator(end_of_params.str()), m_negation_prefix(negation_prefix.str()) {
    for (auto const& [name, param] : parameters.all()) {
        for (cla_id const& id : param->cla_ids()) {
            // Each prefix has its own trie, so the same tag under two prefixes is no conflict.
            trie_ptr& root = m_param_trees[id.m_prefix];
            if (!root)
                root = std::make_shared<parameter_trie>();
            parameter_trie* node = root.get();
            for (std::size_t i = 0; i < id.m_tag.size(); ++i) {
                trie_ptr& child = node->m_subtrie[id.m_tag[i]];
                if (!child)
                    child = std::make_shared<parameter_trie>();
                node = child.get();
                // The id becomes a candidate at every node on its path, not just the last. This is
                // what lets a shortened name find it.
                add_candidate(*node, id, i + 1 == id.m_tag.size(), param);
            }
        }
    }
}

// Both strings must fit the way parse splits a token: the indicator is compared with the leading
// run of prefix characters, and the negation prefix is cut from the name. An empty string passes
// and turns its feature off.
void parser::check_fixed_strings(cstring end_of_params, cstring negation_prefix) {
    for (char c : end_of_params)
        if (!is_prefix_char(c))
            throw invalid_cla_id()
                << "End of parameters indicator can only consist of prefix characters.";
    for (char c : negation_prefix)
        if (!is_name_char(c))
            throw invalid_cla_id() << "Negation prefix can only consist of prefix characters.";
}

bool parser::has_tree(cstring prefix) const {
    return m_param_trees.count(prefix.str()) != 0;
}

// Finds the one id that name spells or begins, and throws if there is none or more than one. token
// is used for the messages only.
parser::located parser::locate(cstring prefix, cstring name, cstring token) const {
    auto tree = m_param_trees.find(prefix.str());
    if (tree == m_param_trees.end())
        throw unrecognized_param({}) << "An unrecognized parameter in the argument " << token;
    parameter_trie const* node = tree->second.get();
    std::size_t pos = 0;
    // Afterwards pos is either the full length or the index of the first character without a
    // child, and node is the last one reached.
    for (; pos < name.size(); ++pos) {
        auto child = node->m_subtrie.find(name[pos]);
        if (child == node->m_subtrie.end())
            break;
        node = child->second.get();
    }

    if (pos == name.size()) {
        if (node->m_id_candidates.size() == 1)
            return {node->m_id_candidates.front(), node->m_param_candidate};
        // Several ids share this beginning, as log_level and log_sink share "log", so the
        // exception carries all of them for the user to choose from.
        if (node->m_id_candidates.size() > 1) {
            std::vector<std::string> candidates;
            for (cla_id const* id : node->m_id_candidates)
                candidates.push_back(id->m_tag);
            throw ambiguous_param(std::move(candidates))
                << "An ambiguous parameter name in the argument " << token;
        }
        // Only the root has no candidate: an empty name names nothing.
        throw unrecognized_param({}) << "An unrecognized parameter in the argument " << token;
    }

    // A typo at name[pos]: try each child in its place, each child inserted
    // before it, and dropping it, then follow the rest of the name.
    std::vector<parameter_trie const*> typo_nodes;
    char const c = name[pos];
    // Take log_level as the registered id. For "lug_level" the child "o" stands in for the "u";
    // for "lg_level" the "o" is put in before the "g", which leads to the grandchild.
    for (auto const& [ch, child] : node->m_subtrie) {
        typo_nodes.push_back(child.get());
        auto next = child->m_subtrie.find(c);
        if (next != child->m_subtrie.end())
            typo_nodes.push_back(next->second.get());
    }
    // Staying at the same node is the case where the wrong character is dropped, as in
    // "lxog_level".
    typo_nodes.push_back(node);
    // Only one typo is allowed for, so the remaining characters must match exactly. Nodes that
    // cannot follow drop out, and an empty list ends the search without suggestions.
    for (++pos; pos < name.size() && !typo_nodes.empty(); ++pos) {
        std::vector<parameter_trie const*> next_nodes;
        for (parameter_trie const* n : typo_nodes) {
            auto child = n->m_subtrie.find(name[pos]);
            if (child != n->m_subtrie.end())
                next_nodes.push_back(child->second.get());
        }
        typo_nodes = std::move(next_nodes);
    }
    std::vector<cla_id const*> seen;
    std::vector<std::string> suggestions;
    for (parameter_trie const* n : typo_nodes) {
        for (cla_id const* id : n->m_id_candidates) {
            // Different corrections can reach the same id, which is told by its address and
            // suggested once.
            bool known = false;
            for (cla_id const* s : seen)
                known = known || s == id;
            if (!known) {
                seen.push_back(id);
                suggestions.push_back(id->m_tag);
            }
        }
    }
    throw unrecognized_param(std::move(suggestions))
        << "An unrecognized parameter in the argument " << token;
}

// Edits argv in place and returns the number of tokens left. argc is a copy, so the caller must
// take over the result.
int parser::parse(int argc, char** argv, arguments_store& store) {
    m_program_name.clear();
    if (argc <= 0 || !argv)
        return argc;
    if (argv[0]) {
        cstring const path(argv[0]);
        // The name starts after the last slash of either kind; without one the whole path is used.
        std::size_t start = 0;
        for (std::size_t i = 0; i < path.size(); ++i)
            if (path[i] == '\\' || path[i] == '/')
                start = i + 1;
        m_program_name = path.substr(start).str();
    }

    int index = 1;
    // index moves on only past an unknown token. After a known one the following tokens have moved
    // down, so the same index already holds the next token.
    while (index < argc) {
        cstring const token(argv[index]);
        std::size_t pos = 0;
        while (pos < token.size() && is_prefix_char(token[pos]))
            ++pos;
        cstring const prefix = token.substr(0, pos);

        // A prefix without a name is either the indicator or an error. The indicator is removed
        // and ends the parsing, so everything behind it stays for the program.
        if (!prefix.empty() && (pos == token.size() || !is_name_char(token[pos]))) {
            if (prefix == m_end_of_param_indicator) {
                remove_tokens(argc, argv, index, 1);
                break;
            }
            throw format_error() << "Invalid format for an actual argument " << token;
        }

        // Such a token may belong to the program under test, so it stays in argv and only draws a
        // warning.
        if (prefix.empty() || !has_tree(prefix)) {
            std::cerr << "Quill.Test WARNING: token \"" << token
                      << "\" does not correspond to the Quill.Test argument \n"
                      << "                    and should be placed after all Quill.Test "
                         "arguments and the -- separator.\n"
                      << "                    For example: " << m_program_name << " --random -- "
                      << token << "\n";
            ++index;
            continue;
        }

        // "--log_level=all" gives the prefix "--", the name "log_level" and the separator "=", and
        // pos stops at "all".
        std::size_t const name_start = pos;
        while (pos < token.size() && is_name_char(token[pos]))
            ++pos;
        cstring name = token.substr(name_start, pos - name_start);
        std::size_t const separator_start = pos;
        while (pos < token.size() && is_separator_char(token[pos]))
            ++pos;
        cstring const found_separator = token.substr(separator_start, pos - separator_start);
        // The negation prefix is cut off before the lookup because the trie holds plain tags only.
        // Whether the id may be negated is known only once it is found.
        bool const negative = !m_negation_prefix.empty() && name.starts_with(m_negation_prefix);
        if (negative)
            name = name.substr(m_negation_prefix.size());

        located const found = locate(prefix, name, token);
        basic_param const& param = *found.param;
        if (negative && !found.id->m_negatable)
            throw format_error(param.p_name)
                << "Parameter tag " << found.id->m_tag << " is not negatable.";

        cstring const rest = token.substr(separator_start);
        cstring value;
        int consumed = 1;
        // An optional value may be absent, so a missing separator is not an error here. Once a
        // separator is present, the strict rules of the other branch apply.
        if (found_separator.empty() && param.p_has_optional_value) {
            // Such an id takes a value only through its separator, so the next token is left alone
            // and value stays empty.
            if (!found.id->m_value_separator.empty()) {
                // the optional value is taken
            } else if (!rest.empty()) {
                value = rest;
            } else if (index + 1 < argc) {
                cstring const next(argv[index + 1]);
                std::size_t next_pos = 0;
                while (next_pos < next.size() && is_prefix_char(next[next_pos]))
                    ++next_pos;
                // A token whose prefix has a trie is taken as the next parameter, not as the value
                // of this one.
                if (!has_tree(next.substr(0, next_pos))) {
                    value = next;
                    consumed = 2;
                }
            }
        } else {
            // The separator must match exactly. An id with an empty separator accepts none and
            // finds its value in the next token.
            if (found_separator != cstring(found.id->m_value_separator))
                throw format_error(param.p_name) << "Invalid separator for the parameter "
                                                 << param.p_name << " in the argument " << token;
            value = token.substr(pos);
            // The value is required here, so the next token is taken even if it looks like a
            // parameter; both tokens are then removed.
            if (value.empty() && index + 1 < argc) {
                value = cstring(argv[index + 1]);
                consumed = 2;
            }
            if (value.empty())
                throw format_error(param.p_name) << "Missing an argument value for the parameter "
                                                 << param.p_name << " in the argument " << token;
        }

        // The check comes before store_value, so a refused duplicate does not touch the value
        // already stored.
        if (store.has(param.p_name) && !param.p_repeatable)
            throw duplicate_arg(param.p_name) << "Duplicate argument value for the parameter "
                                              << param.p_name << " in the argument " << token;
        param.store_value(value, negative, store);
        remove_tokens(argc, argv, index, consumed);
    }
    return argc;
}

// Without a name this prints the general summary, otherwise the usage of that parameter. Both end
// with the hint about --help.
void parser::usage(std::ostream& os, cstring param_name, bool use_color) const {
    using namespace detail;
    if (param_name.empty()) {
        os << "\n  The program '" << m_program_name
           << "' is a Quill.Test module containing unit tests.";
        {
            // The inner blocks limit each scoped_color to the text it is meant for.
            scoped_color c(os, use_color, attr_bright, color_current);
            os << "\n\n  Usage\n    ";
        }
        {
            scoped_color c(os, use_color, attr_bright, color_green);
            os << m_program_name << " [Quill.Test argument]... ";
        }
        if (!m_end_of_param_indicator.empty()) {
            scoped_color c(os, use_color, attr_bright, color_yellow);
            os << '[' << m_end_of_param_indicator << " [custom test module argument]...]";
        }
    } else {
        // The name comes without a prefix, so the trie of hidden_prefix is searched. Shortened
        // names work here too, and an unknown or ambiguous one throws.
        located const found = locate(hidden_prefix, param_name, param_name);
        found.param->write_usage(os, m_negation_prefix, use_color);
    }
    os << "\n\n  Use\n      ";
    {
        scoped_color c(os, use_color, attr_bright, color_green);
        os << m_program_name << " --help";
    }
    os << "\n  or  ";
    {
        scoped_color c(os, use_color, attr_bright, color_green);
        os << m_program_name << " --help=<parameter name>";
    }
    os << "\n  for detailed help on Quill.Test parameters.\n";
}

void parser::help(std::ostream& os, parameters_store const& parameters, cstring param_name,
                  bool use_color) const {
    using namespace detail;
    // Help for a single parameter is complete in itself, so the general text is skipped.
    if (!param_name.empty()) {
        located const found = locate(hidden_prefix, param_name, param_name);
        found.param->write_help(os, m_negation_prefix, use_color);
        return;
    }
    // The empty name selects the general summary, which opens the full help.
    usage(os, cstring(), use_color);
    os << "\n\n";
    {
        scoped_color c(os, use_color, attr_bright, color_current);
        os << "  Command line flags:\n";
    }
    print_paragraph(os,
                    "The command line flags of Quill.Test are listed below. All parameters are "
                    "optional. You can specify parameter value either as a command line argument "
                    "or as a value of its corresponding environment variable. If a flag is "
                    "specified as a command line argument and an environment variable at the "
                    "same time, the command line takes precedence. The command line argument "
                    "support name guessing, and works with shorter names as long as those are "
                    "not ambiguous.",
                    "   ");
    // Without an indicator there is nothing to explain, just as usage leaves it out of the command
    // line.
    if (!m_end_of_param_indicator.empty()) {
        os << "\n\n   All the arguments after the '";
        {
            scoped_color c(os, use_color, attr_bright, color_yellow);
            os << m_end_of_param_indicator;
        }
        os << "' are ignored by Quill.Test.";
    }
    {
        scoped_color c(os, use_color, attr_bright, color_current);
        os << "\n\n  Environment variables:\n";
    }
    print_paragraph(os,
                    "Every argument listed below may also be set by a corresponding "
                    "environmentvariable. For an argument '--argument_x=<value>', the "
                    "corresponding environment variable is 'QUILL_TEST_ARGUMENT_X=value",
                    "   ");
    os << "\n\n  The following parameters are supported:\n";
    // Goes through the parameters themselves rather than the tries, so one with several ids is
    // listed once per entry in the store.
    for (auto const& [name, param] : parameters.all()) {
        os << '\n';
        param->write_usage(os, m_negation_prefix, use_color);
    }
}

} // namespace quill::runtime::cla
