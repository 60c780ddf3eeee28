// Comparison, normalisation and relative paths: element by element.
#include <quill/filesystem/path.hpp>

#include "filesystem/path_parsing.hpp"

#include <cstdint>

namespace quill::filesystem {

namespace {

// Lexicographic order by unsigned 16-bit code unit.
int compare_text(std::wstring const& a, std::wstring const& b) noexcept {
    std::size_t const n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto const x = static_cast<std::uint16_t>(a[i]);
        auto const y = static_cast<std::uint16_t>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool is_text(path const& p, wchar_t const* text) {
    return p.native() == text;
}

// Whether `text` ends with a colon that is not that of a root name (a drive
// "c:" or a network name "//h:"): a name joined right after it would name a
// stream of the file before the colon ("a\b:c"), not an entry below it.
bool ends_with_stream_colon(std::wstring const& text) noexcept {
    std::size_t const n = text.size();
    if (n == 0 || text[n - 1] != L':')
        return false;
    if (n == 2 && detail::is_letter(text[0]))
        return false;
    bool const network = n > 2 && detail::is_separator(text[0]) && detail::is_separator(text[1]) &&
                         detail::first_separator(text, 2) == detail::npos;
    return !network;
}

} // namespace

namespace detail {

int lex_compare(path::iterator first1, path::iterator last1, path::iterator first2,
                path::iterator last2) {
    for (; first1 != last1 && first2 != last2; ++first1, ++first2) {
        int const order = compare_text(first1->native(), first2->native());
        if (order != 0)
            return order;
    }
    if (first1 == last1)
        return first2 == last2 ? 0 : -1;
    return 1;
}

} // namespace detail

int path::compare(path const& p) const {
    if (m_pathname == p.m_pathname)
        return 0; // the same text has the same elements
    return detail::lex_compare(begin(), end(), p.begin(), p.end());
}

path path::lexically_normal() const {
    if (m_pathname.empty())
        return *this;
    path temp;
    iterator const first = begin();
    iterator const last_element = --end();
    iterator const stop = end();
    std::size_t previous_end = detail::npos; // where the element before `x` ends
    for (iterator it = first; it != stop; ++it) {
        path const& x = *it;
        bool const separated =
            previous_end < m_pathname.size() && detail::is_separator(m_pathname[previous_end]);
        previous_end = it.m_pos + x.m_pathname.size();
        if (is_text(x, L".") && it != first && it != last_element)
            continue;
        // Nothing is above a root directory: "/..", "c:/.." and "//h/.." are
        // the root itself.
        if (is_text(x, L"..") && temp.has_root_directory() && !temp.has_relative_path())
            continue;
        if (!temp.empty() && is_text(x, L"..")) {
            std::wstring const f = temp.filename().native();
            bool const keep = f.empty() || (f.size() == 1 && (f[0] == L'.' || f[0] == L'/')) ||
                              (f.size() == 2 && (f[0] == L'.' || f[1] == L'.' || f[1] == L':'));
            if (!keep) {
                temp.remove_filename();
                iterator next = it;
                ++next;
                if (temp.empty() && next == last_element && is_text(*last_element, L"."))
                    temp /= detail::dot_path();
                continue;
            }
        }
        // The separator written after such a colon stays.
        if (separated && !x.empty() && !detail::is_separator(x.m_pathname[0]) &&
            ends_with_stream_colon(temp.m_pathname))
            temp.m_pathname += preferred_separator;
        temp /= x;
    }
    if (temp.empty())
        temp = detail::dot_path();
    detail::keep_long_prefix(m_pathname, temp.m_pathname);
    return temp;
}

path path::lexically_relative(path const& base) const {
    // From a directory of the current drive (c:bar) to a path from the root
    // (c:/foo), or the other way, no walk of names leads: the current
    // directory is not known here.
    if (has_root_directory() != base.has_root_directory())
        return path();
    iterator a = begin();
    iterator const a_end = end();
    iterator b = base.begin();
    iterator const b_end = base.end();
    while (a != a_end && b != b_end && a->compare(*b) == 0) {
        ++a;
        ++b;
    }
    if (a == begin() && b == base.begin())
        return path();
    if (a == a_end && b == b_end)
        return detail::dot_path();
    long n = 0;
    for (; b != b_end; ++b) {
        if (is_text(*b, L".."))
            --n;
        else if (!b->empty() && !is_text(*b, L"."))
            ++n;
    }
    if (n < 0)
        return path();
    if (n == 0 && (a == a_end || a->empty()))
        return detail::dot_path();
    path result;
    for (; n > 0; --n)
        result /= detail::dot_dot_path();
    for (; a != a_end; ++a)
        result /= *a;
    return result;
}

} // namespace quill::filesystem
