// The command-line parser: finds the parameters' arguments in argv by their
// identifiers (any unambiguous beginning of a name will do), stores them and
// removes them, leaving everything else in place for the program.
#ifndef QUILL_RUNTIME_CLA_PARSER_HPP
#define QUILL_RUNTIME_CLA_PARSER_HPP

#include <quill/detail/config.hpp>
#include <quill/runtime/argument.hpp>
#include <quill/runtime/parameter.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quill::runtime::cla {

namespace rt_cla_detail {

// One node of the character tree of the tags of one prefix.
struct parameter_trie {
    std::map<char, std::shared_ptr<parameter_trie>> m_subtrie;
    std::vector<cla_id const*> m_id_candidates;
    // Set while exactly one identifier passes through this node.
    std::shared_ptr<basic_param> m_param_candidate;
    bool m_final = false;
};

} // namespace rt_cla_detail

// Reads a program's command line against its parameters.
class QUILL_TEST_DECL parser {
public:
    // The store must outlive the parser. Throws conflicting_param when, within
    // one prefix, a tag is a beginning of another.
    parser(parameters_store const& parameters, cstring end_of_params = "--",
           cstring negation_prefix = "no_");

    // Both strings must be made of the right characters; throws invalid_cla_id.
    static void check_fixed_strings(cstring end_of_params, cstring negation_prefix);

    // Consumes the arguments it recognises and returns the new argc; argv is
    // compacted in place, keeping the order of what is left.
    int parse(int argc, char** argv, arguments_store& store);

    // Writes the usage (of every parameter, or of one), as --usage does.
    void usage(std::ostream& os, cstring param_name = cstring(), bool use_color = true) const;
    // Writes the help (a summary of all, or one parameter's text), as --help does.
    void help(std::ostream& os, parameters_store const& parameters, cstring param_name = cstring(),
              bool use_color = true) const;

    // The program's file name (argv[0] without its directory) of the last parse.
    cstring program_name() const noexcept { return m_program_name; }

private:
    using trie_ptr = std::shared_ptr<rt_cla_detail::parameter_trie>;
    struct located {
        cla_id const* id;
        std::shared_ptr<basic_param> param;
    };

    located locate(cstring prefix, cstring name, cstring token) const;
    bool has_tree(cstring prefix) const;

    std::string m_program_name;
    std::string m_end_of_param_indicator;
    std::string m_negation_prefix;
    std::map<std::string, trie_ptr> m_param_trees;
};

} // namespace quill::runtime::cla

#endif
