// A path's UTF-16 text as UTF-8 or as code points, whatever the path locale.
#include <quill/filesystem/codecvt_error_category.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/system_error.hpp>

#include <locale>

namespace quill::filesystem::detail {

namespace {

bool is_high_surrogate(std::uint32_t u) noexcept {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t u) noexcept {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Calls `out` with each code point of `text`.
template <class Out>
void decode_utf16(std::wstring const& text, Out out) {
    // A surrogate pair advances `i` once more inside the body, so two units lead to a single call
    // of `out`.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // wchar_t may be wider than 16 bits where the path is built elsewhere.
        std::uint32_t u = static_cast<std::uint32_t>(text[i]) & 0xFFFFu;
        // The bound is tested before the next unit is read; a high surrogate that ends the text
        // therefore counts as unpaired and throws below.
        if (is_high_surrogate(u) && i + 1 < text.size() &&
            is_low_surrogate(static_cast<std::uint32_t>(text[i + 1]) & 0xFFFFu)) {
            std::uint32_t const low = static_cast<std::uint32_t>(text[++i]) & 0xFFFFu;
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            // `out` may already have run for earlier code points; both callers fill a local
            // string, so no partial result escapes.
            throw system::system_error(static_cast<int>(std::codecvt_base::error),
                                       codecvt_error_category(),
                                       "quill::filesystem::path codecvt to string");
        }
        out(u);
    }
}

} // namespace

std::string utf16_to_utf8(std::wstring const& text) {
    std::string result;
    // A minimum only: one unit can take three bytes and a pair takes four.
    result.reserve(text.size());
    decode_utf16(text, [&](std::uint32_t c) {
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC: four bits in the lead byte, then six in each that follows.
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Only pairs reach this branch, so `c` is at most 0x10FFFF and `c >> 18` at most 4.
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    });
    return result;
}

std::u32string utf16_to_utf32(std::wstring const& text) {
    std::u32string result;
    // Enough for any text, since a pair shrinks to one element.
    result.reserve(text.size());
    decode_utf16(text, [&](std::uint32_t c) { result += static_cast<char32_t>(c); });
    return result;
}

} // namespace quill::filesystem::detail
