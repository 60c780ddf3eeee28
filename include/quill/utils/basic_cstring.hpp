// basic_cstring: a non-owning view of a character range, held as a begin and an
// end pointer. No terminator is needed; equal pointers are an empty view. The
// framework passes names, file names, messages and filter texts this way.
#ifndef QUILL_UTILS_BASIC_CSTRING_HPP
#define QUILL_UTILS_BASIC_CSTRING_HPP

#include <quill/detail/meta.hpp>

#include <cstddef>
#include <iosfwd>

namespace quill {

// A view of the characters [begin, end) of someone else's text; CharT is
// `char const` for cstring. The string and stream types are only named here
// (<iosfwd>): a source that copies a view into a string or writes one to a
// stream has their headers itself.
template <class CharT>
class basic_cstring {
public:
    // The character, its traits and the string type it copies into.
    using value_type = meta::remove_const_t<CharT>;
    using traits_type = std::char_traits<value_type>;
    using std_string = std::basic_string<value_type>;
    // Pointers into the viewed text.
    using pointer = CharT*;
    using iterator = CharT*;
    using const_iterator = CharT*;
    using reference = CharT&;
    using size_type = std::size_t; // a count of characters

    static constexpr size_type npos = static_cast<size_type>(-1); // no position

    // An empty view.
    constexpr basic_cstring() noexcept : m_begin(empty_text()), m_end(m_begin) {}
    // A null pointer gives an empty view.
    constexpr basic_cstring(pointer s) noexcept // NOLINT(google-explicit-constructor)
        : m_begin(s ? s : empty_text()), m_end(s ? s + length_of(s) : m_begin) {}
    // The `length` characters from `s`, or the range [first, last).
    constexpr basic_cstring(pointer s, size_type length) noexcept
        : m_begin(s ? s : empty_text()), m_end(s ? s + length : m_begin) {}
    constexpr basic_cstring(pointer first, pointer last) noexcept
        : m_begin(first ? first : empty_text()), m_end(first ? last : m_begin) {}
    // Views the string's characters; the string must outlive the view.
    template <class S,
              class = meta::enable_if_t<meta::is_same_v<S, std_string> && meta::is_const_v<CharT>>>
    basic_cstring(S const& s) noexcept // NOLINT(google-explicit-constructor)
        : m_begin(s.data()), m_end(s.data() + s.size()) {}

    // The range, its length and its characters.
    constexpr iterator begin() const noexcept { return m_begin; }
    constexpr iterator end() const noexcept { return m_end; }
    constexpr size_type size() const noexcept { return static_cast<size_type>(m_end - m_begin); }
    constexpr bool empty() const noexcept { return m_end == m_begin; }
    constexpr reference operator[](size_type i) const noexcept { return m_begin[i]; }
    // Out of range gives a null character.
    constexpr value_type at(size_type i) const noexcept {
        return i < size() ? m_begin[i] : value_type();
    }
    constexpr reference front() const noexcept { return *m_begin; }
    constexpr reference back() const noexcept { return *(m_end - 1); }

    constexpr void clear() noexcept { m_begin = m_end = empty_text(); } // makes it empty
    // Views [first, last) instead.
    constexpr basic_cstring& assign(pointer first, pointer last) noexcept {
        m_begin = first;
        m_end = last;
        return *this;
    }
    // Keeps at most the first n characters.
    constexpr void resize(size_type n) noexcept {
        if (n < size())
            m_end = m_begin + n;
    }
    // Drops up to n characters at the front or the back.
    constexpr basic_cstring& trim_left(size_type n) noexcept {
        m_begin += n < size() ? n : size();
        return *this;
    }
    constexpr basic_cstring& trim_right(size_type n) noexcept {
        m_end -= n < size() ? n : size();
        return *this;
    }
    // Drops white space at the front, the back or both.
    constexpr basic_cstring& trim_left() noexcept {
        while (m_begin != m_end && is_space(*m_begin))
            ++m_begin;
        return *this;
    }
    constexpr basic_cstring& trim_right() noexcept {
        while (m_begin != m_end && is_space(*(m_end - 1)))
            --m_end;
        return *this;
    }
    constexpr basic_cstring& trim() noexcept { return trim_left().trim_right(); }

    // Up to `count` characters from `pos` (clamped to the view).
    constexpr basic_cstring substr(size_type pos, size_type count = npos) const noexcept {
        if (pos > size())
            pos = size();
        size_type const rest = size() - pos;
        return basic_cstring(m_begin + pos, m_begin + pos + (count < rest ? count : rest));
    }
    // Position of the first occurrence of `what`, or npos.
    constexpr size_type find(basic_cstring what) const noexcept {
        if (what.empty())
            return 0;
        if (what.size() > size())
            return npos;
        for (size_type i = 0; i + what.size() <= size(); ++i)
            if (compare_chars(m_begin + i, what.m_begin, what.size()) == 0)
                return i;
        return npos;
    }
    constexpr size_type find(value_type c) const noexcept {
        for (size_type i = 0; i < size(); ++i)
            if (m_begin[i] == c)
                return i;
        return npos;
    }
    constexpr bool starts_with(basic_cstring prefix) const noexcept {
        return prefix.size() <= size() && substr(0, prefix.size()) == prefix;
    }
    constexpr bool ends_with(basic_cstring suffix) const noexcept {
        return suffix.size() <= size() && substr(size() - suffix.size()) == suffix;
    }

    std_string str() const { return std_string(m_begin, m_end); } // a copy

    // Same length and the same characters. Strings and C strings compare
    // through the converting constructors.
    friend constexpr bool operator==(basic_cstring a, basic_cstring b) noexcept {
        return a.size() == b.size() &&
               (a.size() == 0 || compare_chars(a.m_begin, b.m_begin, a.size()) == 0);
    }
    friend constexpr bool operator!=(basic_cstring a, basic_cstring b) noexcept {
        return !(a == b);
    }
    // Shorter first, then by characters.
    friend constexpr bool operator<(basic_cstring a, basic_cstring b) noexcept {
        if (a.size() != b.size())
            return a.size() < b.size();
        return compare_chars(a.m_begin, b.m_begin, a.size()) < 0;
    }
    friend constexpr bool operator>(basic_cstring a, basic_cstring b) noexcept { return b < a; }
    friend constexpr bool operator<=(basic_cstring a, basic_cstring b) noexcept { return !(b < a); }
    friend constexpr bool operator>=(basic_cstring a, basic_cstring b) noexcept { return !(a < b); }
    template <class Traits>
    friend std::basic_ostream<value_type, Traits>&
    operator<<(std::basic_ostream<value_type, Traits>& os, basic_cstring s) {
        // std::streamsize, which <iosfwd> need not declare.
        return os.write(s.m_begin, static_cast<decltype(os.width())>(s.size()));
    }

private:
    static constexpr pointer empty_text() noexcept {
        return const_cast<pointer>(&terminator_holder<value_type>::value);
    }
    // The character traits' length and compare, without their header.
    static constexpr size_type length_of(pointer s) noexcept {
#if defined(__GNUC__)
        // Folded for a literal, as a check's __FILE__ is.
        if constexpr (meta::is_same_v<value_type, char>)
            return __builtin_strlen(s);
#endif
        size_type n = 0;
        while (s[n] != value_type())
            ++n;
        return n;
    }
    static constexpr int compare_chars(pointer a, pointer b, size_type n) noexcept {
#if defined(__GNUC__)
        if constexpr (sizeof(value_type) == 1)
            return __builtin_memcmp(a, b, n);
#endif
        for (size_type i = 0; i < n; ++i)
            if (a[i] != b[i])
                return lt(a[i], b[i]) ? -1 : 1;
        return 0;
    }
    // Characters order as their unsigned values, as the traits order them.
    static constexpr bool lt(value_type a, value_type b) noexcept {
        if constexpr (sizeof(value_type) == 1)
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        else
            return a < b;
    }
    static constexpr bool is_space(value_type c) noexcept {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
    template <class C>
    struct terminator_holder {
        static constexpr C value = C();
    };

    pointer m_begin;
    pointer m_end;
};

using cstring = basic_cstring<char const>;     // a view of narrow text
using wcstring = basic_cstring<wchar_t const>; // a view of wide text

} // namespace quill

#endif
