// The decomposition rules shared by the path members: positions in a text
// where only the first `size` (or `end`) code units count.
#ifndef QUILL_SRC_FILESYSTEM_PATH_PARSING_HPP
#define QUILL_SRC_FILESYSTEM_PATH_PARSING_HPP

#include <cstddef>
#include <string>

namespace quill::filesystem::detail {

inline constexpr std::size_t npos = std::wstring::npos;

constexpr bool is_separator(wchar_t c) noexcept {
    return c == L'/' || c == L'\\';
}

constexpr bool is_letter(wchar_t c) noexcept {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The first separator at or after `from`, or npos. (A plain loop: the
// standard find_first_of searches the set once per character.)
inline std::size_t first_separator(std::wstring const& text, std::size_t from) noexcept {
    for (std::size_t i = from; i < text.size(); ++i)
        if (is_separator(text[i]))
            return i;
    return npos;
}

// The last separator at or before `last` (npos: the whole text), or npos.
inline std::size_t last_separator(std::wstring const& text, std::size_t last) noexcept {
    std::size_t i = last < text.size() ? last + 1 : text.size();
    while (i > 0)
        if (is_separator(text[--i]))
            return i;
    return npos;
}

// Position of the root-directory separator in text[0, size), or npos.
std::size_t find_root_directory(std::wstring const& text, std::size_t size) noexcept;

// Where the file name of text[0, end) starts.
std::size_t find_filename_start(std::wstring const& text, std::size_t end) noexcept;

// Whether the separator at `pos` is the root directory.
bool is_root_separator_at(std::wstring const& text, std::size_t pos) noexcept;

// Gives `result`, made by re-joining the elements of `written`, the long-path
// prefix ("\\?\" or "\\?\UNC\") exactly as `written` starts with it: the
// elements show its last separator as a root directory "/", and the system
// gives the prefix its meaning only when written with backslashes. After
// that prefix the system reads no slash as a separator, so the rest of
// `result` then takes backslashes too.
void keep_long_prefix(std::wstring const& written, std::wstring& result);

} // namespace quill::filesystem::detail

#endif
