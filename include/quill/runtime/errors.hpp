// The errors of the parameter library. init_error kinds mean that the
// parameter definitions are wrong, input_error kinds that the user's input is.
#ifndef QUILL_RUNTIME_ERRORS_HPP
#define QUILL_RUNTIME_ERRORS_HPP

#include <quill/detail/config.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <exception>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quill::runtime {

// A problem with a parameter: in its definition (init_error) or in the
// input given for it (input_error).
class QUILL_SYMBOL_VISIBLE param_error : public std::exception {
public:
    char const* what() const noexcept override { return msg.c_str(); } // the message

    // Owned, so that the error may outlive the parameter definitions.
    std::string param_name; // the parameter concerned
    std::string msg;        // the message

protected:
    explicit param_error(cstring name) : param_name(name.str()) {} // about `name`
};

// The program defined or used its parameters wrongly.
class QUILL_SYMBOL_VISIBLE init_error : public param_error {
protected:
    explicit init_error(cstring name) : param_error(name) {} // about `name`
};

// The command line or the environment gave a wrong value.
class QUILL_SYMBOL_VISIBLE input_error : public param_error {
protected:
    explicit input_error(cstring name) : param_error(name) {} // about `name`
};

// Lets the message grow by streaming; every operand is appended as text and
// the result keeps the derived type, so `throw err(name) << "a" << b;` works.
template <class Derived, class Base>
class QUILL_SYMBOL_VISIBLE specific_param_error : public Base {
protected:
    explicit specific_param_error(cstring name) : Base(name) {} // about `name`
};

// Appends `value` to the error's message.
template <class Derived, class Base, class T>
Derived operator<<(specific_param_error<Derived, Base>&& err, T const& value) {
    std::ostringstream os;
    os << value;
    err.msg.append(os.str());
    return std::move(static_cast<Derived&>(err));
}

// Defines the error class `error`, derived from `base`.
#define QUILL_RUNTIME_DEFINE_ERROR(error, base)                                                    \
    class QUILL_SYMBOL_VISIBLE error : public specific_param_error<error, base> {                  \
    public:                                                                                        \
        explicit error(cstring name = cstring()) : specific_param_error<error, base>(name) {}      \
    }

QUILL_RUNTIME_DEFINE_ERROR(access_to_missing_argument, init_error); // get() of an absent value
QUILL_RUNTIME_DEFINE_ERROR(arg_type_mismatch, init_error);          // get() with the wrong type
QUILL_RUNTIME_DEFINE_ERROR(invalid_cla_id, init_error);             // a malformed identifier
QUILL_RUNTIME_DEFINE_ERROR(duplicate_param, init_error);            // a name defined twice
QUILL_RUNTIME_DEFINE_ERROR(invalid_param_spec, init_error);         // an impossible definition
QUILL_RUNTIME_DEFINE_ERROR(conflicting_param, init_error); // two parameters, one identifier
QUILL_RUNTIME_DEFINE_ERROR(format_error, input_error);     // a value that does not parse
QUILL_RUNTIME_DEFINE_ERROR(duplicate_arg, input_error);    // a single parameter given twice
QUILL_RUNTIME_DEFINE_ERROR(missing_req_arg, input_error);  // a required parameter not given

#undef QUILL_RUNTIME_DEFINE_ERROR

// The two lookup errors carry names: the suggestions for an unknown name, the
// candidates for an ambiguous one.
//
// An identifier no parameter has.
class QUILL_SYMBOL_VISIBLE unrecognized_param
    : public specific_param_error<unrecognized_param, input_error> {
public:
    // With the names that come close.
    explicit unrecognized_param(std::vector<std::string> typo_candidates)
        : specific_param_error(cstring()), m_typo_candidates(std::move(typo_candidates)) {}

    std::vector<std::string> m_typo_candidates; // did you mean...
};

// A shortened identifier that several parameters start with.
class QUILL_SYMBOL_VISIBLE ambiguous_param
    : public specific_param_error<ambiguous_param, input_error> {
public:
    // With the parameters it could mean.
    explicit ambiguous_param(std::vector<std::string> amb_candidates)
        : specific_param_error(cstring()), m_amb_candidates(std::move(amb_candidates)) {}

    std::vector<std::string> m_amb_candidates; // the candidates
};

} // namespace quill::runtime

#endif
