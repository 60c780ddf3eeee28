// Typed arguments and the store that keeps them by parameter name.
#ifndef QUILL_RUNTIME_ARGUMENT_HPP
#define QUILL_RUNTIME_ARGUMENT_HPP

#include <quill/runtime/errors.hpp>
#include <quill/runtime/rtti.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quill::runtime {

// The value of one parameter, of some type.
class argument {
public:
    virtual ~argument() = default;

    rtti::id_t const p_value_type; // the value's type

protected:
    // An argument holding a value of that type.
    explicit argument(rtti::id_t value_type) : p_value_type(value_type) {}
};

// The value of one parameter, of type T.
template <class T>
class typed_argument final : public argument {
public:
    explicit typed_argument(T value)
        : argument(rtti::type_id<T>()), p_value(std::move(value)) {} // holds `value`

    T p_value; // the value
};

// The values of the parameters given, by parameter name.
class arguments_store {
    // Shorter names first, then by characters. The keys are owned copies, so
    // a caller may name an argument with a temporary text.
    struct name_order {
        using is_transparent = void;
        bool operator()(cstring a, cstring b) const noexcept { return a < b; }
    };
    using storage = std::map<std::string, std::shared_ptr<argument>, name_order>;

public:
    // Whether the parameter has a value.
    bool has(cstring name) const { return m_arguments.find(name) != m_arguments.end(); }

    // Its value as a T: access_to_missing_argument when it has none,
    // arg_type_mismatch when it is not a T.
    template <class T>
    T const& get(cstring name) const {
        return const_cast<arguments_store*>(this)->get<T>(name);
    }

    // The same, to change it.
    template <class T>
    T& get(cstring name) {
        auto found = m_arguments.find(name);
        if (found == m_arguments.end())
            throw access_to_missing_argument()
                << "There is no argument provided for parameter " << name;
        argument& arg = *found->second;
        if (arg.p_value_type != rtti::type_id<T>())
            throw arg_type_mismatch()
                << "Access with invalid type for argument corresponding to parameter " << name;
        return static_cast<typed_argument<T>&>(arg).p_value;
    }

    // Gives the parameter this value, replacing any other.
    template <class T>
    void set(cstring name, T value) {
        auto arg = std::make_shared<typed_argument<T>>(std::move(value));
        auto found = m_arguments.find(name);
        if (found == m_arguments.end())
            m_arguments.emplace(name.str(), std::move(arg));
        else
            found->second = std::move(arg);
    }

    std::size_t size() const noexcept { return m_arguments.size(); } // the number of values
    bool empty() const noexcept { return m_arguments.empty(); }      // no values
    void clear() noexcept { m_arguments.clear(); }                   // drops every value

private:
    storage m_arguments;
};

} // namespace quill::runtime

#endif
