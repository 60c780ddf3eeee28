// Iteration over the elements of a path: root name, root directory, then the
// names; a trailing separator yields a final ".".
#include <quill/filesystem/path.hpp>

#include "filesystem/path_parsing.hpp"

namespace quill::filesystem {

using detail::find_filename_start;
using detail::find_root_directory;
using detail::is_root_separator_at;
using detail::is_separator;
using detail::npos;

namespace {

// Up to the first separator or colon at or after `from`, a colon included.
std::size_t name_end(std::wstring const& text, std::size_t from) noexcept {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (is_separator(text[i]))
            return i;
        if (text[i] == L':')
            return i + 1;
    }
    return text.size();
}

// An element that is exactly a backslash is shown as a slash. Assigning in
// place keeps the element's buffer from one step to the next.
void set_element(std::wstring& element, std::wstring const& text, std::size_t pos,
                 std::size_t end) {
    if (end - pos == 1 && text[pos] == L'\\')
        element.assign(1, L'/');
    else
        element.assign(text, pos, end - pos);
}

// Whether the trailing separators, the last at `last`, hold the root
// directory: by the separator rule, or because the root directory found for
// the whole text lies in them ("\\?\c:\" has its root after the colon).
bool trailing_separators_are_root(std::wstring const& text, std::size_t last) noexcept {
    if (is_root_separator_at(text, last))
        return true;
    std::size_t run_start = last;
    while (run_start > 0 && is_separator(text[run_start - 1]))
        --run_start;
    std::size_t const root = find_root_directory(text, text.size());
    return root != npos && root >= run_start;
}

} // namespace

path::iterator path::begin() const {
    iterator it;
    it.m_path_ptr = this;
    it.m_pos = 0;
    std::size_t const size = m_pathname.size();
    if (size == 0)
        return it;
    if (size >= 2 && is_separator(m_pathname[0]) && is_separator(m_pathname[1]) &&
        (size == 2 || !is_separator(m_pathname[2]))) {
        set_element(it.m_element.m_pathname, m_pathname, 0,
                    name_end(m_pathname, 2)); // network name
    } else if (is_separator(m_pathname[0])) {
        std::size_t last = 0;
        while (last + 1 < size && is_separator(m_pathname[last + 1]))
            ++last;
        it.m_pos = last;
        set_element(it.m_element.m_pathname, m_pathname, last, last + 1);
    } else {
        set_element(it.m_element.m_pathname, m_pathname, 0, name_end(m_pathname, 0));
    }
    return it;
}

path::iterator path::end() const {
    iterator it;
    it.m_path_ptr = this;
    it.m_pos = m_pathname.size();
    return it;
}

void path::m_path_iterator_increment(iterator& it) {
    std::wstring const& text = it.m_path_ptr->m_pathname;
    std::size_t const size = text.size();
    it.m_pos += it.m_element.m_pathname.size();
    if (it.m_pos == size) {
        it.m_element.clear();
        return;
    }
    if (is_separator(text[it.m_pos])) {
        // The root directory after a root name ("c:/", "//host/"): where the
        // separator is the root directory of the text up to it. That is the
        // test backward iteration makes, so both agree also on root names
        // that end with a colon ("//h:a/b") or on "\\?\UNC\...".
        if (find_root_directory(text, it.m_pos + 1) == it.m_pos) {
            it.m_element.m_pathname.assign(1, L'/');
            return;
        }
        while (it.m_pos != size && is_separator(text[it.m_pos]))
            ++it.m_pos;
        if (it.m_pos == size) {
            std::size_t const last = size - 1;
            if (trailing_separators_are_root(text, last)) {
                it.m_element.clear();
                return;
            }
            it.m_pos = last;
            it.m_element.m_pathname.assign(1, L'.'); // a trailing separator
            return;
        }
    }
    std::size_t end = detail::first_separator(text, it.m_pos);
    if (end == npos)
        end = size;
    it.m_element.m_pathname.assign(text, it.m_pos, end - it.m_pos);
}

void path::m_path_iterator_decrement(iterator& it) {
    std::wstring const& text = it.m_path_ptr->m_pathname;
    std::size_t const size = text.size();
    std::size_t end = it.m_pos;
    if (end == size && size > 1 && is_separator(text[size - 1]) &&
        !trailing_separators_are_root(text, size - 1)) {
        it.m_pos = size - 1;
        it.m_element.m_pathname.assign(1, L'.');
        return;
    }
    std::size_t const root_dir = find_root_directory(text, end);
    while (end > 0 && end - 1 != root_dir && is_separator(text[end - 1]))
        --end;
    std::size_t start = find_filename_start(text, end);
    // The rules above know the first element only by its shape; where it is
    // not a drive they can land inside or before it ("///a", "//", "//a:b"),
    // or split the name after it at a colon ("c:b:x"). Backward iteration
    // must visit what forward iteration does.
    iterator const first = it.m_path_ptr->begin();
    std::size_t const first_end = first.m_pos + first.m_element.size();
    if (end <= first_end) {
        it = first;
        return;
    }
    if (start < first_end ||
        (start > first_end && text[start - 1] == L':' && !is_separator(text[start])))
        start = first_end;
    it.m_pos = start;
    set_element(it.m_element.m_pathname, text, start, end);
}

} // namespace quill::filesystem
