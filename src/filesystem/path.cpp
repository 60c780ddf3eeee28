// Appending, modifiers and decomposition of paths.
#include <quill/filesystem/path.hpp>

#include "filesystem/path_parsing.hpp"

namespace quill::filesystem {

using detail::find_filename_start;
using detail::find_root_directory;
using detail::is_root_separator_at;
using detail::is_separator;
using detail::npos;

namespace {

// After such an ending a join adds no separator: "c:" and "a" must give the drive-relative "c:a",
// not "c:\a". Empty text gives false, so callers test for it themselves.
bool ends_with_separator_or_colon(std::wstring const& s) noexcept {
    return !s.empty() && (is_separator(s.back()) || s.back() == L':');
}

// The dots of these two names do not start an extension; stem() and extension() ask here first.
bool is_dot_or_dot_dot(std::wstring const& s) noexcept {
    return s == L"." || s == L"..";
}

} // namespace

// Defined here as well, so that the library exports them: a program that
// takes their address or binds a reference to one links against these.
constexpr path::value_type path::separator;
constexpr path::value_type path::preferred_separator;
constexpr path::value_type path::dot;

// Joins text only: a rooted `p` does not replace what is here, so "a" with "/b" gives "a/b".
path& path::operator/=(path const& p) {
    if (p.empty())
        return *this;
    // Without the copy, adding the separator would change `p` as well: "a" appended to itself
    // would end as "a\a\" instead of "a\a".
    if (this == &p) {
        path const copy(p);
        return *this /= copy;
    }
    if (!is_separator(p.m_pathname[0]) && !m_pathname.empty() &&
        !ends_with_separator_or_colon(m_pathname))
        m_pathname += preferred_separator;
    m_pathname += p.m_pathname;
    return *this;
}

path& path::operator/=(value_type const* p) {
    if (!p || !*p)
        return *this;
    value_type const* const data = m_pathname.data();
    // Growing the string may move its buffer and leave `p` dangling. A pointer to the terminator
    // has already returned above as empty text.
    if (p >= data && p < data + m_pathname.size()) {
        path const copy(p); // a pointer into our own text
        return *this /= copy;
    }
    if (!is_separator(p[0]) && !m_pathname.empty() && !ends_with_separator_or_colon(m_pathname))
        m_pathname += preferred_separator;
    m_pathname += p;
    return *this;
}

// Returns where the separator was put, or 0 for none. 0 cannot be a real position, as empty text
// gets no separator. The value is meant for m_erase_redundant_separator once more text has been
// added.
std::size_t path::m_append_separator_if_needed() {
    if (m_pathname.empty() || ends_with_separator_or_colon(m_pathname))
        return 0;
    std::size_t const pos = m_pathname.size();
    m_pathname += preferred_separator;
    return pos;
}

// Takes back the added separator when the text after it brought its own: "a" becomes "a\" with
// position 1, adding "/b" gives "a\/b", and the erase leaves "a/b".
void path::m_erase_redundant_separator(std::size_t sep_pos) {
    // sep_pos < size first: npos + 1 would wrap to 0.
    if (sep_pos != 0 && sep_pos < m_pathname.size() && sep_pos + 1 < m_pathname.size() &&
        is_separator(m_pathname[sep_pos + 1]))
        m_pathname.erase(sep_pos, 1);
}

path& path::make_preferred() {
    for (wchar_t& c : m_pathname)
        if (c == separator)
            c = preferred_separator;
    return *this;
}

path path::generic_path() const {
    path result(*this);
    for (wchar_t& c : result.m_pathname)
        if (c == preferred_separator)
            c = separator;
    return result;
}

// Drops one separator at most, so "a//" becomes "a/". A root is not spared: "c:/" becomes "c:".
path& path::remove_trailing_separator() {
    if (!m_pathname.empty() && is_separator(m_pathname.back()))
        m_pathname.pop_back();
    return *this;
}

path& path::remove_filename() {
    std::size_t const end = m_parent_path_end();
    // npos means there is no parent and the whole text goes; erase(npos) would throw.
    m_pathname.erase(end == npos ? 0 : end);
    return *this;
}

path& path::replace_extension(path const& new_extension) {
    // The extension is always the tail of the text, so its length is enough to cut it. After that,
    // "md" and ".md" both turn "a.txt" into "a.md", and an empty extension only removes.
    m_pathname.erase(m_pathname.size() - extension().m_pathname.size());
    if (!new_extension.empty()) {
        if (new_extension.m_pathname[0] != dot)
            m_pathname += dot;
        m_pathname += new_extension.m_pathname;
    }
    return *this;
}

path& path::replace_filename(path const& replacement) {
    // A root alone ("/", "c:", "c:/", "//h") has no file name to replace.
    if (has_relative_path())
        remove_filename();
    // remove_filename took the separator too, so it returns as the preferred one: "a/b" with "c"
    // gives "a\c".
    return *this /= replacement;
}

std::size_t path::m_parent_path_end() const {
    std::size_t const size = m_pathname.size();
    std::size_t end = find_filename_start(m_pathname, size);
    // Read before the loop below moves `end` off the file name.
    bool const filename_was_separator = size > 0 && is_separator(m_pathname[end]);
    std::size_t const root_dir = find_root_directory(m_pathname, end);
    // Drops the whole run of separators before the file name, so "a//b" ends at 1, but stops at
    // the root directory, so "/b" keeps its "/".
    while (end > 0 && end - 1 != root_dir && is_separator(m_pathname[end - 1]))
        --end;
    // Here the last element was itself a separator and only the root is left, which has no parent.
    // For "/b" the flag is false and 1 is returned.
    if (root_dir == 0 && end == 1 && filename_was_separator)
        return npos;
    return end;
}

path path::parent_path() const {
    std::size_t const end = m_parent_path_end();
    // npos needs its own case, since substr(0, npos) would return the whole path as its own
    // parent.
    return end == npos ? path() : path(m_pathname.substr(0, end));
}

path path::filename() const {
    std::size_t const size = m_pathname.size();
    std::size_t const start = find_filename_start(m_pathname, size);
    // "a/b/" gives ".", while the root separator of "c:/" is returned as the name itself.
    if (size > 0 && start > 0 && is_separator(m_pathname[start]) &&
        !is_root_separator_at(m_pathname, start))
        return detail::dot_path(); // a trailing separator names the directory itself
    return path(m_pathname.substr(start));
}

path path::root_name() const {
    iterator const first = begin();
    std::wstring const& element = first.m_element.m_pathname;
    // The first element is a root name if it starts with two separators or ends in a colon:
    // "//h/a" gives "//h", "c:/a" gives "c:", "/a" gives nothing.
    if ((element.size() >= 2 && is_separator(element[0]) && is_separator(element[1])) ||
        (!element.empty() && element.back() == L':'))
        return first.m_element;
    return path();
}

path path::root_directory() const {
    std::size_t const pos = find_root_directory(m_pathname, m_pathname.size());
    // Keeps the separator as it was written, "/" or "\".
    return pos == npos ? path() : path(string_type(1, m_pathname[pos]));
}

path path::root_path() const {
    path result = root_name();
    result.m_pathname += root_directory().m_pathname;
    return result;
}

path path::relative_path() const {
    iterator it = begin();
    // Steps over root elements, so "c:/a/b" leaves "a/b". The position test comes first because
    // the end element may be empty, with no first or last character to read.
    while (it.m_pos != m_pathname.size() &&
           (is_separator(it.m_element.m_pathname[0]) || it.m_element.m_pathname.back() == L':'))
        ++it;
    return path(m_pathname.substr(it.m_pos));
}

path path::extension() const {
    path const name = filename();
    if (is_dot_or_dot_dot(name.m_pathname))
        return path();
    // The last dot counts and belongs to the extension: "a.tar.gz" gives ".gz", and ".profile" is
    // all extension with an empty stem.
    std::size_t const pos = name.m_pathname.rfind(dot);
    return pos == npos ? path() : path(name.m_pathname.substr(pos));
}

path path::stem() const {
    path name = filename();
    if (is_dot_or_dot_dot(name.m_pathname))
        return name;
    std::size_t const pos = name.m_pathname.rfind(dot);
    if (pos != npos)
        name.m_pathname.erase(pos);
    return name;
}

namespace detail {

path const& dot_path() {
    // Built on first use, so other static initializers can call this, and the reference stays
    // valid after the return.
    static path const dot(L".");
    return dot;
}

path const& dot_dot_path() {
    static path const dot_dot(L"..");
    return dot_dot;
}

} // namespace detail

} // namespace quill::filesystem
