// The platform layer where the Windows interface does not exist: this build
// serves the tests of the portable code. Narrow file names are UTF-8 (both
// code pages), wide text is UTF-16 code units; there are no system message
// texts for Windows error numbers, and the file calls keep the base class's
// ERROR_NOT_SUPPORTED.
#include "filesystem/platform/platform.hpp"

#include <cstdint>

namespace quill::filesystem::detail {

namespace {

bool is_continuation(unsigned char c) noexcept {
    return (c & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at `p`; 0 when it is malformed, overlong, a
// surrogate or beyond U+10FFFF.
std::size_t decode_utf8(unsigned char const* p, std::size_t left, std::uint32_t& cp) noexcept {
    unsigned char const lead = p[0];
    std::size_t n;
    std::uint32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1Fu, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0Fu, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (n > left)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!is_continuation(p[i]))
            return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

class posix_platform final : public platform {
public:
    std::size_t multi_byte_to_wide(code_page, char const* from, std::size_t size, wchar_t* to,
                                   std::size_t room) const noexcept override {
        auto const* p = reinterpret_cast<unsigned char const*>(from);
        std::size_t out = 0;
        for (std::size_t i = 0; i < size;) {
            std::uint32_t cp = 0;
            std::size_t const n = decode_utf8(p + i, size - i, cp);
            if (n == 0)
                return 0;
            i += n;
            std::size_t const units = cp >= 0x10000 ? 2 : 1;
            if (room - out < units)
                return 0;
            if (units == 2) {
                cp -= 0x10000;
                to[out++] = static_cast<wchar_t>(0xD800 + (cp >> 10));
                to[out++] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            } else {
                to[out++] = static_cast<wchar_t>(cp);
            }
        }
        return out;
    }

    std::size_t wide_to_multi_byte(code_page, wchar_t const* from, std::size_t size, char* to,
                                   std::size_t room) const noexcept override {
        std::size_t out = 0;
        for (std::size_t i = 0; i < size; ++i) {
            auto cp = static_cast<std::uint32_t>(from[i]);
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < size) {
                auto const low = static_cast<std::uint32_t>(from[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                return 0; // a lone surrogate has no narrow form
            std::size_t const n = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
            if (room - out < n)
                return 0;
            static constexpr unsigned char lead_marker[] = {0, 0, 0xC0, 0xE0, 0xF0};
            to[out] = static_cast<char>(lead_marker[n] | (cp >> (6 * (n - 1))));
            for (std::size_t k = 1; k < n; ++k)
                to[out + k] = static_cast<char>(0x80 | ((cp >> (6 * (n - 1 - k))) & 0x3F));
            out += n;
        }
        return out;
    }
};

} // namespace

platform const& native_platform() noexcept {
    static posix_platform const instance;
    return instance;
}

} // namespace quill::filesystem::detail
