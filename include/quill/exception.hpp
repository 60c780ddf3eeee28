// quill::exception, the collection's exception base, and wrapexcept<E>, which
// joins it to a standard exception type so that a throw can carry its origin
// and attached error information.
#ifndef QUILL_EXCEPTION_HPP
#define QUILL_EXCEPTION_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/string_ostream.hpp>
#include <quill/detail/type_traits.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quill {

class exception;

namespace detail {

// One attached item: its key (the tag type) and its text for diagnostics.
class QUILL_SYMBOL_VISIBLE error_info_base {
public:
    virtual ~error_info_base() = default;
    virtual std::type_info const& tag_type() const noexcept = 0;
    virtual std::string name_value_string() const = 0;
};

template <class T>
std::string error_info_value_text(T const& value) {
    if constexpr (is_ostream_printable_v<T>) {
        string_ostream os;
        os << value;
        return std::move(os.text());
    } else {
        return std::string("(unprintable value of type ") + typeid(T).name() + ")";
    }
}

// The error-information items attached to one exception, shared between the
// copies made while it propagates. Also caches the last diagnostic text so
// that a pointer to it stays valid as long as the exception lives.
class error_info_container_impl {
public:
    void set(std::shared_ptr<error_info_base const> item) {
        for (auto& existing : m_items) {
            if (existing->tag_type() == item->tag_type()) {
                existing = std::move(item);
                return;
            }
        }
        m_items.push_back(std::move(item));
    }

    template <class Tag>
    error_info_base const* get() const noexcept {
        for (auto const& item : m_items)
            if (item->tag_type() == typeid(Tag*))
                return item.get();
        return nullptr;
    }

    // The header followed by each item's text, in the order attached; cached.
    char const* diagnostic_information(char const* header) const {
        std::string text = header ? header : "";
        for (auto const& item : m_items)
            text += item->name_value_string();
        m_diagnostic = std::move(text);
        return m_diagnostic.c_str();
    }

    // The text of the last diagnostic_information call, or null before one.
    char const* cached_diagnostic() const noexcept {
        return m_diagnostic.empty() ? nullptr : m_diagnostic.c_str();
    }

    bool empty() const noexcept { return m_items.empty(); }

private:
    std::vector<std::shared_ptr<error_info_base const>> m_items;
    mutable std::string m_diagnostic;
};

} // namespace detail

// An item of error information: a value of type T keyed by the type Tag.
//   struct tag_file_name;
//   using errinfo_file_name = quill::error_info<tag_file_name, std::string>;
//   QUILL_THROW_EXCEPTION(my_error() << errinfo_file_name("a.txt"));
template <class Tag, class T>
class error_info : public detail::error_info_base {
public:
    // The key and the type of the value.
    using tag = Tag;
    using value_type = T;

    // An item holding value.
    explicit error_info(T value) : m_value(std::move(value)) {}

    // The value, its key, and "[tag] = value" for diagnostics.
    T const& value() const noexcept { return m_value; }
    std::type_info const& tag_type() const noexcept override { return typeid(Tag*); }
    std::string name_value_string() const override {
        return std::string("[") + typeid(Tag*).name() +
               "] = " + detail::error_info_value_text(m_value) + "\n";
    }

private:
    T m_value;
};

// The base of the collection's exceptions. Not derived from std::exception: it
// is mixed into standard exception types by wrapexcept.
class QUILL_SYMBOL_VISIBLE exception {
public:
    // The items attached, null when none were.
    detail::error_info_container_impl const* error_info_container() const noexcept {
        return m_data.get();
    }
    // Where the exception was thrown: null and -1 unless recorded.
    char const* origin_function() const noexcept { return m_throw_function; }
    char const* origin_file() const noexcept { return m_throw_file; }
    int origin_line() const noexcept { return m_throw_line; }

    // Records where the exception was thrown (QUILL_THROW_EXCEPTION does).
    void set_origin(char const* function, char const* file, int line) noexcept {
        m_throw_function = function;
        m_throw_file = file;
        m_throw_line = line;
    }

    // Attaches an item, replacing one with the same key.
    template <class Tag, class T>
    void set_info(error_info<Tag, T> item) const {
        if (!m_data)
            m_data = std::make_shared<detail::error_info_container_impl>();
        m_data->set(std::make_shared<error_info<Tag, T>>(std::move(item)));
    }

    // The value of the item keyed by Tag, or null.
    template <class ErrorInfo>
    typename ErrorInfo::value_type const* get_info() const noexcept {
        if (!m_data)
            return nullptr;
        auto const* item = m_data->template get<typename ErrorInfo::tag>();
        return item ? &static_cast<ErrorInfo const*>(item)->value() : nullptr;
    }

    // The header followed by the attached items; also what the container caches.
    char const* diagnostic_information(char const* header) const {
        if (!m_data)
            m_data = std::make_shared<detail::error_info_container_impl>();
        return m_data->diagnostic_information(header);
    }

protected:
    exception() noexcept = default;
    exception(exception const&) noexcept = default;
    exception& operator=(exception const&) noexcept = default;
    virtual ~exception() = default;

private:
    // Created on first use and shared by the copies of the exception.
    mutable std::shared_ptr<detail::error_info_container_impl> m_data;
    char const* m_throw_function = nullptr;
    char const* m_throw_file = nullptr;
    int m_throw_line = -1;
};

// Attaches an item to an exception and returns it, so that items chain:
// e << info_a(1) << info_b("x").
template <class E, class Tag, class T,
          class = std::enable_if_t<std::is_base_of_v<exception, std::decay_t<E>>>>
E const& operator<<(E const& e, error_info<Tag, T> item) {
    e.set_info(std::move(item));
    return e;
}

namespace detail {
struct wrapexcept_no_base {};
template <class E>
using wrapexcept_exception_base = std::conditional_t<std::is_base_of_v<quill::exception, E>,
                                                     wrapexcept_no_base, quill::exception>;
} // namespace detail

// E joined with quill::exception (unless E already derives from it).
template <class E>
class QUILL_SYMBOL_VISIBLE wrapexcept : public detail::wrapexcept_exception_base<E>, public E {
public:
    // A copy of e, optionally with the place it was thrown from.
    explicit wrapexcept(E const& e) : E(e) {}
    wrapexcept(E const& e, char const* function, char const* file, int line) : E(e) {
        static_cast<quill::exception&>(*this).set_origin(function, file, line);
    }
};

// Throws e as wrapexcept<E>, recording where the throw happened.
template <class E>
[[noreturn]] void throw_exception(E const& e, char const* function, char const* file, int line) {
    throw wrapexcept<std::decay_t<E>>(e, function, file, line);
}

} // namespace quill

// Throws e as wrapexcept<E> with the current function, file and line.
#define QUILL_THROW_EXCEPTION(e)                                                                   \
    ::quill::throw_exception((e), QUILL_CURRENT_FUNCTION, __FILE__, __LINE__)

#endif
