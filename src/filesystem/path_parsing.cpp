#include "filesystem/path_parsing.hpp"

namespace quill::filesystem::detail {

namespace {

// First separator at or after `from` in the whole text, if it lies below `size`.
std::size_t separator_below(std::wstring const& text, std::size_t from, std::size_t size) noexcept {
    std::size_t const pos = first_separator(text, from);
    return pos < size ? pos : npos;
}

} // namespace

std::size_t find_root_directory(std::wstring const& text, std::size_t size) noexcept {
    // A drive is a letter, as is_root_separator_at() has it; without the
    // letter check iteration would disagree with itself on "1:/".
    if (size >= 3 && is_letter(text[0]) && text[1] == L':' && is_separator(text[2]))
        return 2; // c:/
    if (size == 2 && is_separator(text[0]) && is_separator(text[1]))
        return npos; // a bare network prefix
    if (size > 4 && is_separator(text[0]) && is_separator(text[1]) && text[2] == L'?' &&
        is_separator(text[3]))
        return separator_below(text, 4, size); // long-path prefix
    if (size > 3 && is_separator(text[0]) && is_separator(text[1]) && !is_separator(text[2]))
        return separator_below(text, 2, size); // //host/
    if (size > 0 && is_separator(text[0]))
        return 0;
    return npos;
}

std::size_t find_filename_start(std::wstring const& text, std::size_t end) noexcept {
    if (end == 2 && is_separator(text[0]) && is_separator(text[1]))
        return 0;
    if (end > 0 && is_separator(text[end - 1]))
        return end - 1; // a trailing separator is its own file name
    // end - 1 wraps to npos for 0, which searches the whole text.
    std::size_t p = last_separator(text, end - 1);
    if (p == npos && end > 1)
        p = text.find_last_of(L':', end - 2);
    if (p == npos || (p == 1 && is_separator(text[0])))
        return 0;
    return p + 1;
}

bool is_root_separator_at(std::wstring const& text, std::size_t pos) noexcept {
    while (pos > 0 && is_separator(text[pos - 1]))
        --pos;
    if (pos == 0)
        return true;
    if (pos == 2)
        return is_letter(text[0]) && text[1] == L':';
    if (pos < 2)
        return false;
    if (is_separator(text[0]) && is_separator(text[1]))
        return pos == first_separator(text, 2);
    return false;
}

namespace {

// The length of the long-path prefix at the start of `text`, separators of
// either kind: 4, 8 for the UNC form, 0 when there is none.
std::size_t long_prefix_size(std::wstring const& text) noexcept {
    if (text.size() < 4 || !is_separator(text[0]) || !is_separator(text[1]) || text[2] != L'?' ||
        !is_separator(text[3]))
        return 0;
    auto const upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c; };
    if (text.size() >= 8 && upper(text[4]) == L'U' && upper(text[5]) == L'N' &&
        upper(text[6]) == L'C' && is_separator(text[7]))
        return 8;
    return 4;
}

} // namespace

void keep_long_prefix(std::wstring const& written, std::wstring& result) {
    std::size_t const size = long_prefix_size(written);
    if (size == 0 || long_prefix_size(result) != size)
        return;
    result.replace(0, size, written, 0, size);
    if (written.compare(0, 4, L"\\\\?\\") == 0)
        for (std::size_t i = size; i < result.size(); ++i)
            if (result[i] == L'/')
                result[i] = L'\\';
}

} // namespace quill::filesystem::detail
