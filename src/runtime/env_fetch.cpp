/*
 * Completes an argument store in two passes. fetch_absent asks the given reader for parameters
 * that have no value yet and name an environment variable; finalize_arguments then stores
 * defaults, rejects missing required parameters and runs the callbacks of those that have a value.
 * The fetch has to come first, because a stored default makes has() true and the variable would
 * then be ignored.
 */
#include <quill/runtime/env/fetch.hpp>

#include <cstdlib>

namespace quill::runtime {

namespace env {

std::optional<std::string> read_variable(cstring variable_name) {
    char const* value = std::getenv(variable_name.str().c_str());
    // An unset variable gives nullopt, while one set to nothing gives an empty string;
    // fetch_absent treats the two differently.
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void fetch_absent(parameters_store const& parameters, arguments_store& store, reader const& read) {
    for (auto const& [name, param] : parameters.all()) {
        if (store.has(name) || param->p_env_var.empty())
            continue;
        std::optional<std::string> const value = read(param->p_env_var);
        if (!value)
            continue;
        if (value->empty() && !param->p_has_optional_value)
            throw format_error(name)
                << "Missing an argument value for the parameter " << name << " in the environment.";
        param->store_value(*value, false, store);
    }
}

} // namespace env

void finalize_arguments(parameters_store const& parameters, arguments_store& store) {
    for (auto const& [name, param] : parameters.all()) {
        if (!store.has(name) && param->p_has_default_value)
            param->store_default(store);
        if (!store.has(name)) {
            if (!param->p_optional)
                throw missing_req_arg(name)
                    << "Missing argument for required parameter " << name << ".";
            continue;
        }
        if (param->p_callback)
            param->p_callback(name);
    }
}

} // namespace quill::runtime
