// The characters of a command-line argument id: the prefix ("--", "/"), the
// name and the separator before the value. The parser and the parameter
// checks that reject an id it could not parse go by the same rules.
#ifndef QUILL_SRC_RUNTIME_CLA_CHARS_HPP
#define QUILL_SRC_RUNTIME_CLA_CHARS_HPP

#include <cctype>

namespace quill::runtime::detail {

inline bool is_prefix_char(char c) noexcept {
    return c == '-' || c == '/';
}
inline bool is_name_char(char c) noexcept {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '?' || c == '_';
}
inline bool is_separator_char(char c) noexcept {
    return c == ' ' || c == ':' || c == '=';
}

} // namespace quill::runtime::detail

#endif
