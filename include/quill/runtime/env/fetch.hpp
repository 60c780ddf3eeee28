// The passes that complete the arguments after the command line: values from
// the environment for what the command line left out, then defaults, required
// parameters and callbacks.
#ifndef QUILL_RUNTIME_ENV_FETCH_HPP
#define QUILL_RUNTIME_ENV_FETCH_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/runtime/argument.hpp>
#include <quill/runtime/parameter.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <optional>
#include <string>

namespace quill::runtime {

namespace env {

// The value of a variable, possibly empty, or nothing when it is not set.
using reader = function<std::optional<std::string>(cstring variable_name)>;

// The process environment (getenv).
QUILL_TEST_DECL std::optional<std::string> read_variable(cstring variable_name);

// For every parameter without an argument that names a variable which is
// set, interprets the variable's value as a command-line value.
QUILL_TEST_DECL void fetch_absent(parameters_store const& parameters, arguments_store& store,
                                  reader const& read = &read_variable);

} // namespace env

// Stores the defaults of parameters still without argument, enforces the
// required ones and runs the callbacks of those that have an argument.
QUILL_TEST_DECL void finalize_arguments(parameters_store const& parameters, arguments_store& store);

} // namespace quill::runtime

#endif
