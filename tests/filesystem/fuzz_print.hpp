// How the filesystem fuzzers show a text when an invariant breaks: printable
// ASCII as it is, every other unit as \x{hhhh}, so NULs and separators show.
#ifndef QUILL_TESTS_FILESYSTEM_FUZZ_PRINT_HPP
#define QUILL_TESTS_FILESYSTEM_FUZZ_PRINT_HPP

#include <cstdio>
#include <string>

namespace fs_fuzz {

inline void print(char const* label, std::wstring const& text) {
    std::fprintf(stderr, "%s \"", label);
    for (wchar_t c : text) {
        auto const u = static_cast<unsigned long>(c);
        if (u >= 0x20 && u < 0x7F)
            std::fputc(static_cast<int>(u), stderr);
        else
            std::fprintf(stderr, "\\x{%04lx}", u);
    }
    std::fprintf(stderr, "\"\n");
}

} // namespace fs_fuzz

#endif
