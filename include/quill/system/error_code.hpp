// Error categories, error codes and error conditions of the filesystem
// library. A category with a non-zero identifier compares by identifier, so
// that copies of the same category in different modules are one category;
// one with identifier 0 compares by address.
#ifndef QUILL_SYSTEM_ERROR_CODE_HPP
#define QUILL_SYSTEM_ERROR_CODE_HPP

#include <quill/detail/config.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

namespace quill::system {

class error_code;
class error_condition;

namespace detail {
inline constexpr std::uint64_t system_category_id = 0x8FAFD21E25C5E09BULL;
inline constexpr std::uint64_t generic_category_id = 0xB2AB117A257EDF0DULL;
} // namespace detail

// A family of error values: names them and gives their messages. Not copyable.
class QUILL_SYMBOL_VISIBLE error_category {
public:
    // A category of identifier `id`, or one compared by address (identifier 0).
    constexpr error_category() noexcept = default;
    explicit constexpr error_category(std::uint64_t id) noexcept : m_id(id) {}
    error_category(error_category const&) = delete;
    error_category& operator=(error_category const&) = delete;

    // The order of these is the layout every category shares.
    virtual char const* name() const noexcept = 0;
    virtual error_condition default_error_condition(int ev) const noexcept;
    virtual bool equivalent(error_code const& code, int condition) const noexcept;
    virtual bool equivalent(int code, error_condition const& condition) const noexcept;
    virtual char const* message(int ev, char* buffer, std::size_t len) const noexcept;
    virtual std::string message(int ev) const = 0;
    virtual bool failed(int ev) const noexcept { return ev != 0; }

    std::uint64_t id() const noexcept { return m_id; } // 0 for a category compared by address

    // Same identifier, or same object for categories of identifier 0.
    friend bool operator==(error_category const& a, error_category const& b) noexcept {
        return b.m_id != 0 ? a.m_id == b.m_id : &a == &b;
    }
    friend bool operator!=(error_category const& a, error_category const& b) noexcept {
        return !(a == b);
    }
    // By identifier; categories of identifier 0 come first, ordered by address.
    friend bool operator<(error_category const& a, error_category const& b) noexcept {
        if (a.m_id != b.m_id)
            return a.m_id < b.m_id;
        return a.m_id == 0 &&
               reinterpret_cast<std::uintptr_t>(&a) < reinterpret_cast<std::uintptr_t>(&b);
    }

protected:
    // Categories live for the whole process and are never deleted through
    // this interface.
    ~error_category() = default;

private:
    std::uint64_t m_id = 0;
};

// The categories of the platform's error values and of the portable `std::errc` ones.
QUILL_FILESYSTEM_DECL error_category const& system_category() noexcept;
QUILL_FILESYSTEM_DECL error_category const& generic_category() noexcept;

// A portable error value and its category, which codes of other categories are compared to.
class error_condition {
public:
    // No error; a value of a category; a value of `std::errc` in generic_category().
    error_condition() noexcept : m_value(0), m_category(&generic_category()) {}
    error_condition(int value, error_category const& category) noexcept
        : m_value(value), m_category(&category) {}
    error_condition(std::errc e) noexcept
        : m_value(static_cast<int>(e)), m_category(&generic_category()) {}

    // Sets a value and category; clear() sets no error of generic_category().
    void assign(int value, error_category const& category) noexcept {
        m_value = value;
        m_category = &category;
    }
    void clear() noexcept { assign(0, generic_category()); }

    // The value, its category, its message; true for a non-zero value.
    int value() const noexcept { return m_value; }
    error_category const& category() const noexcept { return *m_category; }
    std::string message() const { return m_category->message(m_value); }
    explicit operator bool() const noexcept { return m_value != 0; }

    // Same value in the same category.
    friend bool operator==(error_condition const& a, error_condition const& b) noexcept {
        return a.m_value == b.m_value && *a.m_category == *b.m_category;
    }
    friend bool operator!=(error_condition const& a, error_condition const& b) noexcept {
        return !(a == b);
    }
    // By category, then by value.
    friend bool operator<(error_condition const& a, error_condition const& b) noexcept {
        return *a.m_category < *b.m_category ||
               (*a.m_category == *b.m_category && a.m_value < b.m_value);
    }

private:
    int m_value;
    error_category const* m_category;
};

// A platform-specific error value and its category, as filled in by operations that
// report errors through an `error_code&` argument instead of throwing.
class error_code {
public:
    // No error (0 of system_category()), or a value of a category.
    error_code() noexcept : m_value(0), m_failed(false), m_category(&system_category()) {}
    error_code(int value, error_category const& category) noexcept
        : m_value(value), m_failed(compute_failed(value, category)), m_category(&category) {}

    // Sets a value and category; clear() sets no error.
    void assign(int value, error_category const& category) noexcept {
        *this = error_code(value, category);
    }
    void clear() noexcept { *this = error_code(); }

    // The value and category; failed() and the bool conversion tell whether it is an error,
    // as its category decides.
    int value() const noexcept { return m_value; }
    error_category const& category() const noexcept { return *m_category; }
    bool failed() const noexcept { return m_failed; }
    explicit operator bool() const noexcept { return m_failed; }

    // The portable condition the category maps the value to.
    error_condition default_error_condition() const noexcept {
        return m_category->default_error_condition(m_value);
    }
    // The message of the value; the second form writes it into `buffer` (never throws).
    std::string message() const { return m_category->message(m_value); }
    char const* message(char* buffer, std::size_t len) const noexcept {
        return m_category->message(m_value, buffer, len);
    }

    // Same value in the same category.
    friend bool operator==(error_code const& a, error_code const& b) noexcept {
        return a.m_value == b.m_value && *a.m_category == *b.m_category;
    }
    friend bool operator!=(error_code const& a, error_code const& b) noexcept { return !(a == b); }
    // By category, then by value.
    friend bool operator<(error_code const& a, error_code const& b) noexcept {
        return *a.m_category < *b.m_category ||
               (*a.m_category == *b.m_category && a.m_value < b.m_value);
    }

    // Whether either category holds the code equivalent to the condition.
    friend bool operator==(error_code const& code, error_condition const& condition) noexcept {
        return code.category().equivalent(code.value(), condition) ||
               condition.category().equivalent(code, condition.value());
    }
    friend bool operator==(error_condition const& condition, error_code const& code) noexcept {
        return code == condition;
    }
    friend bool operator!=(error_code const& code, error_condition const& condition) noexcept {
        return !(code == condition);
    }
    friend bool operator!=(error_condition const& condition, error_code const& code) noexcept {
        return !(code == condition);
    }

    // Compared with the condition of `std::errc` in generic_category().
    friend bool operator==(error_code const& code, std::errc condition) noexcept {
        return code == error_condition(condition);
    }
    friend bool operator==(std::errc condition, error_code const& code) noexcept {
        return code == error_condition(condition);
    }
    friend bool operator!=(error_code const& code, std::errc condition) noexcept {
        return !(code == condition);
    }
    friend bool operator!=(std::errc condition, error_code const& code) noexcept {
        return !(code == condition);
    }

    // Writes "<category name>:<value>".
    template <class Char, class Traits>
    friend std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& os,
                                                        error_code const& ec) {
        return os << ec.category().name() << ':' << ec.value();
    }

private:
    static bool compute_failed(int value, error_category const& category) noexcept {
        // The library's own numbered categories fail for every non-zero value;
        // other categories decide for themselves.
        if (category.id() == detail::system_category_id ||
            category.id() == detail::generic_category_id)
            return value != 0;
        return category.failed(value);
    }

    int m_value;
    bool m_failed;
    error_category const* m_category;
};

// The code of a `std::errc` value in generic_category().
inline error_code make_error_code(std::errc e) noexcept {
    return error_code(static_cast<int>(e), generic_category());
}

// The condition of a `std::errc` value in generic_category().
inline error_condition make_error_condition(std::errc e) noexcept {
    return error_condition(e);
}

inline error_condition error_category::default_error_condition(int ev) const noexcept {
    return error_condition(ev, *this);
}

inline bool error_category::equivalent(error_code const& code, int condition) const noexcept {
    return code.category() == *this && code.value() == condition;
}

inline bool error_category::equivalent(int code, error_condition const& condition) const noexcept {
    return default_error_condition(code) == condition;
}

inline char const* error_category::message(int ev, char* buffer, std::size_t len) const noexcept {
    if (len == 0)
        return buffer;
    if (len == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    try {
        std::string const text = message(ev);
        std::size_t const n = std::min(text.size(), len - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return buffer;
    } catch (...) {
        return "Message text unavailable";
    }
}

} // namespace quill::system

#endif
