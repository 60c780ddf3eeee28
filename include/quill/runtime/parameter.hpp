// Parameters: what a program accepts, under which command-line identifiers and
// environment variable, and how a textual value becomes a typed argument.
#ifndef QUILL_RUNTIME_PARAMETER_HPP
#define QUILL_RUNTIME_PARAMETER_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/runtime/argument.hpp>
#include <quill/runtime/errors.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quill::runtime {

// One command-line identifier of a parameter. An empty value separator means
// that the value is the next command-line token.
struct cla_id {
    std::string m_prefix;          // "--", "-", ...
    std::string m_tag;             // the identifier after the prefix
    std::string m_value_separator; // "=", " " or empty
    bool m_negatable = false;      // has a "no_" form
};

// Identifiers with this prefix find a parameter by its name (help and usage
// lookups) and are never shown.
inline constexpr char hidden_prefix[] = "////";

// Called with the value text each time the parameter is given.
using callback_type = function<void(cstring)>;

// What every parameter has: a name, texts for help, an environment variable,
// command-line identifiers, and how to store a value.
class QUILL_TEST_DECL basic_param {
public:
    virtual ~basic_param();

    // A copy of the same dynamic type.
    virtual std::shared_ptr<basic_param> clone() const = 0;
    // Interprets `value` and stores the argument under the parameter's name.
    virtual void store_value(cstring value, bool negative_form, arguments_store& store) const = 0;
    // Stores the default when the parameter was not given.
    virtual void store_default(arguments_store& store) const = 0;

    // The parameter's line of --usage, its --help text, one identifier as
    // shown there, and the hint for its value ("<boolean value>").
    virtual void write_usage(std::ostream& os, cstring negation_prefix, bool use_color) const;
    virtual void write_help(std::ostream& os, cstring negation_prefix, bool use_color) const;
    virtual void write_identifier(std::ostream& os, cstring tag, cstring negation_prefix,
                                  bool use_color) const;
    virtual void write_value_hint(std::ostream& os) const;

    // Accepts the parameter as prefix + tag, its value after the separator;
    // invalid_cla_id for a malformed one.
    void add_identifier(cstring prefix, cstring tag, cstring value_separator) {
        add_cla_id(prefix, tag, value_separator, false, true);
    }

    std::vector<cla_id> const& cla_ids() const noexcept { return m_cla_ids; } // its identifiers

    // Setters for the fields below; each returns the parameter.
    basic_param& set_value_hint(std::string hint) {
        p_value_hint = std::move(hint);
        return *this;
    }
    basic_param& set_callback(callback_type callback) {
        p_callback = std::move(callback);
        return *this;
    }
    basic_param& set_optional(bool optional) {
        p_optional = optional;
        return *this;
    }

    std::string p_name;                // the key of its argument
    std::string p_description;         // one line for --help
    std::string p_help;                // the text of --help=name
    std::string p_env_var;             // the environment variable, or empty
    std::string p_value_hint;          // how --usage names the value
    bool p_optional = true;            // false: missing_req_arg when not given
    bool p_repeatable = false;         // may be given more than once
    bool p_has_optional_value = false; // may be given without a value
    bool p_has_default_value = false;  // has a value when not given
    callback_type p_callback;          // called for each value given

protected:
    // A parameter with no identifiers yet.
    basic_param(std::string name, std::string description, std::string env_var, std::string help);
    basic_param(basic_param const&) = default;
    basic_param& operator=(basic_param const&) = default;

    // add_identifier, with a negatable form and the separator check chosen.
    void add_cla_id(cstring prefix, cstring tag, cstring value_separator, bool negatable,
                    bool check_separator);

private:
    std::vector<cla_id> m_cla_ids;
};

// A boolean flag; it may appear without a value (true) and in negative form.
class QUILL_TEST_DECL option : public basic_param {
public:
    // A flag, false unless given (or the default given).
    option(std::string name, std::string description);
    option(std::string name, std::string description, std::string env_var, std::string help);
    option(std::string name, std::string description, std::string env_var, bool default_value,
           std::string help);

    std::shared_ptr<basic_param> clone() const override;
    void store_value(cstring value, bool negative_form, arguments_store& store) const override;
    void store_default(arguments_store& store) const override;
    void write_identifier(std::ostream& os, cstring tag, cstring negation_prefix,
                          bool use_color) const override;
    void write_value_hint(std::ostream& os) const override;

    // As for every parameter; a negatable flag also accepts prefix + "no_" + tag.
    void add_identifier(cstring prefix, cstring tag, cstring value_separator,
                        bool negatable = false) {
        add_cla_id(prefix, tag, value_separator, negatable, false);
    }

    // YES, Y, 1, TRUE and NO, N, 0, FALSE in any letter case; blank is true.
    static bool interpret(cstring name, cstring value);

private:
    bool m_optional_value = true;
    bool m_default_value = false;
};

// Whether a parameter takes one value or collects several.
enum class args_amount { single = 0, repeatable = 2 };

namespace detail {

QUILL_TEST_DECL void write_enum_value_hint(std::ostream& os, std::vector<std::string> const& names);

template <class T>
T interpret_number(cstring name, cstring value) {
    std::istringstream is(value.str());
    T result{};
    is >> result;
    if (is.fail() || !is.eof())
        throw format_error(name) << value << " can't be interpreted as value of parameter " << name
                                 << ".";
    return result;
}

} // namespace detail

// A typed parameter: a number or a text, once or repeatable (a repeatable
// text keeps a vector of every value given).
template <class T, args_amount A = args_amount::single, bool is_enum = false>
class parameter : public basic_param {
    static constexpr bool repeatable = A == args_amount::repeatable;
    static_assert(!repeatable || std::is_same_v<T, std::string>, "only text parameters repeat");

public:
    // Turns a value's text into a T; format_error when it cannot.
    using interpreter = function<T(cstring name, cstring value)>;

    // A parameter with no identifiers yet; numbers are read with >>.
    parameter(std::string name, std::string description, std::string env_var = std::string(),
              std::string help = std::string())
        : basic_param(std::move(name), std::move(description), std::move(env_var),
                      std::move(help)) {
        p_repeatable = repeatable;
        p_has_default_value = repeatable;
        if constexpr (std::is_same_v<T, std::string>)
            m_interpreter = [](cstring, cstring value) { return value.str(); };
        else if constexpr (std::is_arithmetic_v<T>)
            m_interpreter = &detail::interpret_number<T>;
    }

    // The value when the parameter is given without one (not for
    // repeatable parameters: invalid_param_spec).
    parameter& set_optional_value(T value) {
        if (repeatable)
            throw invalid_param_spec(p_name)
                << "Parameter " << p_name << " is repeatable and can't have optional_value.";
        m_optional_value = std::move(value);
        p_has_optional_value = true;
        return *this;
    }
    // The value when the parameter is not given.
    parameter& set_default_value(T value) {
        m_default_value = std::move(value);
        p_has_default_value = true;
        return *this;
    }

    std::shared_ptr<basic_param> clone() const override { // a copy
        return std::make_shared<parameter>(*this);
    }

    // Stores the value (appends it, for a repeatable parameter).
    void store_value(cstring value, bool, arguments_store& store) const override {
        if constexpr (repeatable) {
            if (store.has(p_name))
                store.get<std::vector<std::string>>(p_name).push_back(value.str());
            else
                store.set(p_name, std::vector<std::string>{value.str()});
        } else if (value.empty()) {
            store.set(p_name, m_optional_value);
        } else {
            store.set(p_name, m_interpreter(p_name, value));
        }
    }

    // Stores the default (an empty list, for a repeatable parameter).
    void store_default(arguments_store& store) const override {
        if constexpr (repeatable)
            store.set(p_name, std::vector<std::string>());
        else
            store.set(p_name, m_default_value);
    }

protected:
    interpreter m_interpreter; // text to value
    T m_optional_value{};      // see set_optional_value
    T m_default_value{};       // see set_default_value
};

// A parameter whose values are enumerators named by a table (several names
// may give one value; matching is exact and case-sensitive).
template <class E>
class enum_parameter : public parameter<E, args_amount::single, true> {
    using base = parameter<E, args_amount::single, true>;

public:
    // The names and their values from a list: {{"no", report_no}, ...}.
    enum_parameter(std::string name, std::string description, std::string env_var, std::string help,
                   std::initializer_list<std::pair<cstring, E>> values)
        : enum_parameter(std::move(name), std::move(description), std::move(env_var),
                         std::move(help), values.begin(), values.end()) {}

    // The names from a range of two-member records: a name, then its value.
    template <class Iterator>
    enum_parameter(std::string name, std::string description, std::string env_var, std::string help,
                   Iterator first, Iterator last)
        : base(std::move(name), std::move(description), std::move(env_var), std::move(help)) {
        auto table = std::make_shared<std::map<std::string, E>>();
        for (; first != last; ++first) {
            auto const& [value_name, value] = *first;
            table->emplace(cstring(value_name).str(), value);
            m_value_names.push_back(cstring(value_name).str());
        }
        this->m_interpreter = [table](cstring name, cstring value) {
            auto found = table->find(value.str());
            if (found == table->end())
                throw format_error(name)
                    << value << " is not a valid enumeration value name for parameter " << name
                    << ".";
            return found->second;
        };
    }

    std::shared_ptr<basic_param> clone() const override {
        return std::make_shared<enum_parameter>(*this);
    }

    void write_value_hint(std::ostream& os) const override {
        if (!this->p_value_hint.empty())
            basic_param::write_value_hint(os);
        else
            detail::write_enum_value_hint(os, m_value_names);
    }

private:
    std::vector<std::string> m_value_names;
};

// The parameters of a program, by name in plain character order.
class QUILL_TEST_DECL parameters_store {
public:
    using storage = std::map<std::string, std::shared_ptr<basic_param>>; // by name

    // Keeps a copy; a name may be added once (duplicate_param).
    void add(basic_param const& param);

    std::shared_ptr<basic_param> find(cstring name) const;       // by name, or null
    bool empty() const noexcept { return m_parameters.empty(); } // no parameters
    storage const& all() const noexcept { return m_parameters; } // every parameter

private:
    storage m_parameters;
};

} // namespace quill::runtime

#endif
