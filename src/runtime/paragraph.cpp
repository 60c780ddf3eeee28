/*
 * Wraps a text greedily into prefixed lines: each pass of the loop skips leading blanks and prints
 * one line.
 */
#include "runtime/paragraph.hpp"

#include <cstddef>

namespace quill::runtime::detail {

namespace {

constexpr std::size_t line_width = 80;

bool is_break(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

void print_paragraph(std::ostream& os, cstring text, cstring line_prefix) {
    std::size_t pos = 0;
    bool first = true;
    while (true) {
        while (pos < text.size() && is_break(text[pos]))
            ++pos;
        if (pos == text.size())
            return;
        std::size_t length = text.size() - pos;
        if (length > line_width) {
            length = line_width;
            std::size_t cut = line_width;
            // Walks back to just past the last blank: with blanks at 3 and 78, cut stops at 79 and
            // 78 characters are printed. At 0 there was no blank, and the full width is used.
            while (cut > 0 && !is_break(text[pos + cut - 1]))
                --cut;
            if (cut > 0)
                length = cut - 1;
        }
        if (!first)
            os << '\n';
        first = false;
        os << line_prefix << text.substr(pos, length);
        pos += length;
    }
}

} // namespace quill::runtime::detail
