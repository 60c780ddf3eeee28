// A file-system path in the native form of Windows: UTF-16 code units, either
// slash as a separator, backslash preferred. Everything here is lexical.
#ifndef QUILL_FILESYSTEM_PATH_HPP
#define QUILL_FILESYSTEM_PATH_HPP

#include <quill/detail/config.hpp>
#include <quill/filesystem/path_traits.hpp>

#include <cstddef>
#include <functional>
#include <iomanip>
#include <istream>
#include <iterator>
#include <locale>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace quill::filesystem {

namespace detail {
// Iterators over narrow or wide text, from which a path can be built.
template <class It, class = void>
struct is_text_iterator : std::false_type {};
template <class It>
struct is_text_iterator<It, std::void_t<typename std::iterator_traits<It>::iterator_category>>
    : std::bool_constant<std::is_base_of_v<std::input_iterator_tag,
                                           typename std::iterator_traits<It>::iterator_category> &&
                         (std::is_same_v<typename std::iterator_traits<It>::value_type, char> ||
                          std::is_same_v<typename std::iterator_traits<It>::value_type, wchar_t>)> {
};
template <class It>
using if_text_iterator = std::enable_if_t<is_text_iterator<It>::value, int>;

// UTF-16 text as UTF-8 or as code points; an unpaired surrogate throws
// system_error in the codecvt category.
QUILL_FILESYSTEM_DECL std::string utf16_to_utf8(std::wstring const& text);
QUILL_FILESYSTEM_DECL std::u32string utf16_to_utf32(std::wstring const& text);

// What u8string() returns: std::u8string from C++20 on, std::string before.
#if defined(__cpp_char8_t) && __cpp_char8_t >= 201811L
using u8_string = std::u8string;
#else
using u8_string = std::string;
#endif
} // namespace detail

// A path held as native wide text; narrow text is converted through codecvt().
class QUILL_FILESYSTEM_DECL path {
public:
    // The native code unit and string, and the facet that converts narrow text.
    using value_type = wchar_t;
    using string_type = std::wstring;
    using codecvt_type = path_traits::codecvt_type;

    // The generic separator, the preferred (native) one, and the dot of extensions.
    static constexpr value_type separator = L'/';
    static constexpr value_type preferred_separator = L'\\';
    static constexpr value_type dot = L'.';

    // Walks the elements: root name, root directory, then each name.
    class iterator;
    using const_iterator = iterator; // elements are read only, so the one iterator

    // From wide text as it is, or from narrow text converted by `cvt` (the path
    // locale's facet by default).
    path() noexcept = default;
    path(path const&) = default;
    path(path&&) noexcept = default;
    path(value_type const* s) : m_pathname(s) {}
    path(string_type const& s) : m_pathname(s) {}
    path(string_type&& s) noexcept : m_pathname(std::move(s)) {}
    path(char const* s) { path_traits::convert(s, nullptr, m_pathname, codecvt()); }
    path(char const* s, codecvt_type const& cvt) {
        path_traits::convert(s, nullptr, m_pathname, cvt);
    }
    path(std::string const& s) { append_narrow(s.data(), s.data() + s.size(), codecvt()); }
    path(std::string const& s, codecvt_type const& cvt) {
        append_narrow(s.data(), s.data() + s.size(), cvt);
    }
    template <class InputIt, detail::if_text_iterator<InputIt> = 0>
    path(InputIt first, InputIt last) {
        assign(first, last);
    }
    template <class InputIt, detail::if_text_iterator<InputIt> = 0>
    path(InputIt first, InputIt last, codecvt_type const& cvt) {
        assign(first, last, cvt);
    }

    path& operator=(path const&) = default;
    path& operator=(path&&) noexcept = default;
    // Replaces the text; narrow text is converted through the path locale.
    path& operator=(value_type const* s) { return assign(string_type(s)); }
    path& operator=(string_type const& s) { return assign(s); }
    path& operator=(string_type&& s) noexcept {
        m_pathname = std::move(s);
        return *this;
    }
    path& operator=(char const* s) { return *this = path(s); }
    path& operator=(std::string const& s) { return *this = path(s); }

    // Replaces the text with wide text, or with a range of narrow or wide text.
    path& assign(string_type const& s) {
        m_pathname = s;
        return *this;
    }
    template <class InputIt, detail::if_text_iterator<InputIt> = 0>
    path& assign(InputIt first, InputIt last) {
        return assign(first, last, codecvt());
    }
    template <class InputIt, detail::if_text_iterator<InputIt> = 0>
    path& assign(InputIt first, InputIt last, codecvt_type const& cvt) {
        using char_type = typename std::iterator_traits<InputIt>::value_type;
        std::basic_string<char_type> const text(first, last);
        if constexpr (std::is_same_v<char_type, wchar_t>) {
            m_pathname = text;
        } else {
            string_type converted;
            path_traits::convert(text.data(), text.data() + text.size(), converted, cvt);
            m_pathname = std::move(converted);
        }
        return *this;
    }

    // Concatenation, no separator added.
    path& operator+=(path const& p) {
        m_pathname += p.m_pathname;
        return *this;
    }
    path& operator+=(value_type const* s) {
        m_pathname += s;
        return *this;
    }
    path& operator+=(string_type const& s) {
        m_pathname += s;
        return *this;
    }
    path& operator+=(value_type c) {
        m_pathname += c;
        return *this;
    }
    // Narrow text, converted through the path locale first.
    path& operator+=(char const* s) { return *this += path(s); }
    path& operator+=(std::string const& s) { return *this += path(s); }
    // The same as +=, for anything a path is made of, or a range of text.
    template <class Source>
    path& concat(Source const& s) {
        return *this += path(s);
    }
    template <class InputIt, detail::if_text_iterator<InputIt> = 0>
    path& concat(InputIt first, InputIt last) {
        return *this += path(first, last);
    }

    // Appending, with a backslash between the two when one is needed.
    path& operator/=(path const& p);
    path& operator/=(value_type const* p);

    // Modifiers: empty the path, exchange texts, turn slashes into backslashes,
    // drop the last element or trailing separator, replace or drop the extension.
    void clear() noexcept { m_pathname.clear(); }
    void swap(path& other) noexcept { m_pathname.swap(other.m_pathname); }
    path& make_preferred();
    path& remove_filename();
    path& remove_trailing_separator();
    path& replace_extension(path const& new_extension = path());
    // The last element replaced by `replacement`; a root alone stays and
    // gets it appended ("/" gives "/x").
    path& replace_filename(path const& replacement);

    // The native text, its code units and its emptiness.
    string_type const& native() const noexcept { return m_pathname; }
    value_type const* c_str() const noexcept { return m_pathname.c_str(); }
    string_type::size_type size() const noexcept { return m_pathname.size(); }
    bool empty() const noexcept { return m_pathname.empty(); }

    // The text narrow (through `cvt` or the path locale) or wide; the generic forms
    // have slashes for separators.
    std::string string() const { return string(codecvt()); }
    std::string string(codecvt_type const& cvt) const;
    string_type const& wstring() const noexcept { return m_pathname; }
    std::string generic_string() const { return generic_path().string(); }
    std::string generic_string(codecvt_type const& cvt) const { return generic_path().string(cvt); }
    string_type generic_wstring() const { return generic_path().m_pathname; }
    // The text as UTF-8 (std::u8string from C++20 on, std::string before),
    // UTF-16 and UTF-32, whatever the path locale; the generic forms have
    // slashes. An unpaired surrogate in the path throws system_error.
    detail::u8_string u8string() const {
        std::string const s = detail::utf16_to_utf8(m_pathname);
        return detail::u8_string(s.begin(), s.end());
    }
    detail::u8_string generic_u8string() const { return generic_path().u8string(); }
    std::u16string u16string() const {
        return std::u16string(m_pathname.begin(), m_pathname.end());
    }
    std::u16string generic_u16string() const { return generic_path().u16string(); }
    std::u32string u32string() const { return detail::utf16_to_utf32(m_pathname); }
    std::u32string generic_u32string() const { return generic_path().u32string(); }

    // Element-wise comparison: negative, zero or positive.
    int compare(path const& p) const;

    // The components of the path, as new paths; generic_path() has slashes for separators,
    // lexically_normal() drops dot elements and resolves dot-dot ones, and
    // lexically_relative() is the path from `base` to this one.
    path root_name() const;
    path root_directory() const;
    path root_path() const;
    path relative_path() const;
    path parent_path() const;
    path filename() const;
    path stem() const;
    path extension() const;
    path generic_path() const;
    path lexically_normal() const;
    path lexically_relative(path const& base) const;
    // lexically_relative(base), or this path when that is empty.
    path lexically_proximate(path const& base) const {
        path r = lexically_relative(base);
        return r.empty() ? *this : r;
    }

    // Whether each component is non-empty.
    bool has_root_name() const { return !root_name().empty(); }
    bool has_root_directory() const { return !root_directory().empty(); }
    bool has_root_path() const { return !root_path().empty(); }
    bool has_relative_path() const { return !relative_path().empty(); }
    bool has_parent_path() const { return !parent_path().empty(); }
    // Every non-empty path has a file name (a trailing separator's is "."):
    // !filename().empty() without building it.
    bool has_filename() const { return !m_pathname.empty(); }
    bool has_stem() const { return !stem().empty(); }
    bool has_extension() const { return !extension().empty(); }
    // Absolute on Windows means a root name and a root directory (c:/x, //host/x).
    bool is_absolute() const { return has_root_name() && has_root_directory(); }
    bool is_relative() const { return !is_absolute(); }

    // The first element, and the position past the last.
    iterator begin() const;
    iterator end() const;

    // The process-wide locale whose facet converts narrow text.
    static std::locale imbue(std::locale const& loc);
    static codecvt_type const& codecvt();

private:
    void append_narrow(char const* first, char const* last, codecvt_type const& cvt) {
        path_traits::convert(first, last, m_pathname, cvt);
    }

    std::size_t m_append_separator_if_needed();
    void m_erase_redundant_separator(std::size_t sep_pos);
    std::size_t m_parent_path_end() const;

    static void m_path_iterator_increment(iterator& it);
    static void m_path_iterator_decrement(iterator& it);

    string_type m_pathname;
};

// A bidirectional iterator over the elements of a path; each element is a path.
class path::iterator {
public:
    // The iterator types of the standard library.
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = path;
    using difference_type = std::ptrdiff_t;
    using pointer = path const*;
    using reference = path const&;

    iterator() = default;

    // The current element.
    reference operator*() const noexcept { return m_element; }
    pointer operator->() const noexcept { return &m_element; }

    // Moves to the next or the previous element.
    iterator& operator++() {
        path::m_path_iterator_increment(*this);
        return *this;
    }
    iterator operator++(int) {
        iterator old = *this;
        ++*this;
        return old;
    }
    iterator& operator--() {
        path::m_path_iterator_decrement(*this);
        return *this;
    }
    iterator operator--(int) {
        iterator old = *this;
        --*this;
        return old;
    }

    // Same position in the same path.
    friend bool operator==(iterator const& a, iterator const& b) noexcept {
        return a.m_path_ptr == b.m_path_ptr && a.m_pos == b.m_pos;
    }
    friend bool operator!=(iterator const& a, iterator const& b) noexcept { return !(a == b); }

private:
    friend class path;

    path m_element;
    path const* m_path_ptr = nullptr;
    std::size_t m_pos = 0;
};

namespace detail {

QUILL_FILESYSTEM_DECL path const& dot_path();
QUILL_FILESYSTEM_DECL path const& dot_dot_path();

// Compares two element ranges: the first differing pair decides (by unsigned
// code unit), then the shorter range is the smaller.
QUILL_FILESYSTEM_DECL int lex_compare(path::iterator first1, path::iterator last1,
                                      path::iterator first2, path::iterator last2);

} // namespace detail

// Appends `rhs` to a copy of `lhs`, with a separator between them when needed.
inline path operator/(path const& lhs, path const& rhs) {
    path result(lhs);
    result /= rhs;
    return result;
}

// Comparison element by element, as compare() does.
inline bool operator==(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) == 0;
}
inline bool operator!=(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) != 0;
}
inline bool operator<(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) < 0;
}
inline bool operator>(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) > 0;
}
inline bool operator<=(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) <= 0;
}
inline bool operator>=(path const& lhs, path const& rhs) {
    return lhs.compare(rhs) >= 0;
}

// Exchanges the texts.
inline void swap(path& lhs, path& rhs) noexcept {
    lhs.swap(rhs);
}

// A hash that equal paths share: it is taken over the elements, as equality
// is ("a/b" and "a\\b" hash alike).
inline std::size_t hash_value(path const& p) noexcept {
    std::size_t h = 0;
    try {
        for (path const& element : p)
            h = h * 31 + std::hash<std::wstring>()(element.native());
    } catch (...) {
        h = p.native().size(); // out of memory: a weaker hash, still consistent
    }
    return h;
}

// Writes the text in double quotes, with quotes and backslashes escaped by
// a backslash (std::quoted): the narrow form through the path locale, the
// wide form as it is. operator>> reads that form back (or one word).
template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& os, path const& p) {
    if constexpr (std::is_same_v<Char, wchar_t>)
        return os << std::quoted(p.native());
    else
        return os << std::quoted(p.string());
}
template <class Char, class Traits>
std::basic_istream<Char, Traits>& operator>>(std::basic_istream<Char, Traits>& is, path& p) {
    std::basic_string<Char, Traits> text;
    if (is >> std::quoted(text))
        p = path(text);
    return is;
}

} // namespace quill::filesystem

// Paths in unordered containers, by hash_value().
namespace std {
template <>
struct hash<quill::filesystem::path> {
    std::size_t operator()(quill::filesystem::path const& p) const noexcept {
        return quill::filesystem::hash_value(p);
    }
};
} // namespace std

#endif
