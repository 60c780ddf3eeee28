/*
 * Makes arbitrary bytes fit for XML. Both public writers pass their text through write_text, which
 * asks xml_char_length about each position and copies whole runs of acceptable characters at once.
 * Attribute values add entities for markup characters, while cdata_writer adds the splitting of
 * "]]>" and keeps its bracket count across calls.
 */
#include "test/output/xml_text.hpp"

namespace quill::unit_test::xml {

namespace {

bool continuation(unsigned char const* s, std::size_t n, std::size_t i) noexcept {
    return i < n && (s[i] & 0xC0) == 0x80;
}

// The length of the character at s[0] when it is well-formed UTF-8 that XML
// 1.0 allows; 0 otherwise.
std::size_t xml_char_length(unsigned char const* s, std::size_t n) noexcept {
    // Reads s[0] unchecked, so n must be at least 1. Lead bytes C0 and C1 could only start
    // overlong forms and are refused at once.
    unsigned const c = s[0];
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(s, n, 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(s, n, 1) || !continuation(s, n, 2))
            return 0;
        // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC and length 3, whereas E0 80 80
        // gives 0, an overlong form below 0x800.
        unsigned const cp = ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
        bool const surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        return cp < 0x800 || surrogate || cp == 0xFFFE || cp == 0xFFFF ? 0 : 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(s, n, 1) || !continuation(s, n, 2) || !continuation(s, n, 3))
            return 0;
        unsigned const cp =
            ((c & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
        return cp < 0x10000 || cp > 0x10FFFF ? 0 : 4;
    }
    return 0;
}

void write_escaped_byte(std::ostream& os, unsigned char byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char const text[4] = {'\\', 'x', digits[byte >> 4], digits[byte & 0x0F]};
    os.write(text, 4);
}

// Walks `text`, writing runs of allowed characters through `write_run` and
// every other byte escaped. `special(c)` ends a run before an ASCII
// character that the caller writes itself through `write_special`.
template <class Special, class WriteSpecial>
void write_text(std::ostream& os, cstring text, Special special, WriteSpecial write_special) {
    auto const* s = reinterpret_cast<unsigned char const*>(text.begin());
    std::size_t const n = text.size();
    std::size_t run = 0;
    std::size_t i = 0;
    auto flush_run = [&] {
        if (i > run)
            os.write(text.begin() + run, static_cast<std::streamsize>(i - run));
    };
    while (i < n) {
        // A length of 0 rejects just the byte at i, and the scan resumes at the next one. The
        // surrogate ED A0 80 thus becomes \xED\xA0\x80, since A0 and 80 cannot start a character
        // either.
        std::size_t const length = xml_char_length(s + i, n - i);
        if (length == 1 && !special(static_cast<char>(s[i]))) {
            ++i;
            continue;
        }
        if (length > 1) {
            i += length;
            continue;
        }
        flush_run();
        if (length == 1)
            write_special(static_cast<char>(s[i]));
        else
            write_escaped_byte(os, s[i]);
        // The byte at i has been written in another form, so the next run begins after it. With
        // "a&b" as an attribute, "a" is flushed, the entity follows, and the run restarts at 2 for
        // "b".
        run = ++i;
    }
    flush_run();
}

} // namespace

void write_attribute(std::ostream& os, cstring text) {
    auto special = [](char c) { return c == '<' || c == '>' || c == '&' || c == '\'' || c == '"'; };
    write_text(os, text, special, [&os](char c) {
        switch (c) {
        case '<':
            os << "&lt;";
            break;
        case '>':
            os << "&gt;";
            break;
        case '&':
            os << "&amp;";
            break;
        case '\'':
            os << "&apos;";
            break;
        default:
            os << "&quot;";
            break;
        }
    });
}

void cdata_writer::write(std::ostream& os, cstring text) {
    if (text.empty())
        return;
    // Brackets and '>' are followed one by one; the runs between them reset
    // the count of brackets.
    auto none = [](char) { return false; };
    auto const* s = reinterpret_cast<unsigned char const*>(text.begin());
    std::size_t const n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // The plain run up to the next bracket or '>'.
        std::size_t j = i;
        // Cutting at these two bytes cannot divide a multi-byte character, whose bytes are all
        // 0x80 or above.
        while (j < n && s[j] != ']' && s[j] != '>')
            ++j;
        if (j > i) {
            write_text(os, cstring(text.begin() + i, text.begin() + j), none, [](char) {});
            m_brackets = 0;
        }
        if (j == n)
            break;
        if (s[j] == ']') {
            os.put(']');
            // Two is enough to know: in "]]]>" the count stays at 2 after the third bracket, and
            // the '>' is still recognised as ending "]]>".
            if (m_brackets < 2)
                ++m_brackets;
        } else {
            // The section ends after the brackets and a new one opens before the '>', so a parser
            // that joins both gets the original text back.
            if (m_brackets == 2)
                os << "]]><![CDATA[";
            os.put('>');
            m_brackets = 0;
        }
        i = j + 1;
    }
}

} // namespace quill::unit_test::xml
