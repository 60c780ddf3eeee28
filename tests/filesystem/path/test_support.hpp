// Helpers of the filesystem tests: readable wide text in failure messages
// and checks that name the table row.
#ifndef QUILL_TESTS_FILESYSTEM_TEST_SUPPORT_HPP
#define QUILL_TESTS_FILESYSTEM_TEST_SUPPORT_HPP

#include <quill/filesystem/path.hpp>
#include <quill/test/unit_test.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>

namespace fs_test {

// Wide text as ASCII, other units as \x{....}.
inline std::string show(std::wstring const& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        auto const u = static_cast<unsigned long>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += static_cast<char>(u);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\x{%04lx}", u);
            out += code;
        }
    }
    return out + "\"";
}

inline std::string show(std::string const& text) {
    std::wstring wide;
    for (char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return show(wide);
}

inline std::string show(char const* text) {
    return show(std::string(text));
}
inline std::string show(wchar_t const* text) {
    return show(std::wstring(text));
}
inline std::string show(quill::filesystem::path const& p) {
    return show(p.native());
}
inline std::string show(bool b) {
    return b ? "true" : "false";
}
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) std::string show(T v) {
    return std::to_string(v);
}

} // namespace fs_test

// Wide values of checks are logged as show() writes them.
namespace quill::test_tools::tt_detail {
template <>
struct print_log_value<std::wstring> {
    void operator()(std::ostream& os, std::wstring const& text) { os << ::fs_test::show(text); }
};
} // namespace quill::test_tools::tt_detail

// One check of a table row: `what` of the row `row` is `actual`, expected
// `expected`. A single statement, so it fits a loop body without braces.
#define FS_EXPECT(row, what, actual, expected)                                                     \
    QUILL_TEST_CONTEXT((row) << ": " << (what)) QUILL_CHECK_EQUAL(actual, expected)

#endif
