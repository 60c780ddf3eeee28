// Checks of the error reports that every operation shares.
#ifndef QUILL_TESTS_FILESYSTEM_OPS_CHECKS_HPP
#define QUILL_TESTS_FILESYSTEM_OPS_CHECKS_HPP

#include <quill/test/test_tools.hpp>

#include <quill/filesystem.hpp>

#include <ostream>
#include <source_location>
#include <string>

namespace fs_test {

namespace fs = quill::filesystem;
using quill::system::error_code;

inline std::string narrow(fs::path const& p) {
    std::string s;
    for (wchar_t c : p.native())
        s += static_cast<char>(c);
    return s;
}

// The path with forward slashes, to compare without minding the separators.
inline std::string slashed(fs::path const& p) {
    std::string s = narrow(p);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// The codes a check expects, compared with QUILL_CHECK_EQUAL so that a
// failure shows the code received ("system:2", "generic:22").
inline error_code system_error(int value) {
    return error_code(value, quill::system::system_category());
}
inline error_code generic_error(int value) {
    return error_code(value, quill::system::generic_category());
}

// No error: a failure shows the error instead.
inline quill::test_tools::assertion_result no_error(error_code const& ec) {
    quill::test_tools::assertion_result result(!ec);
    if (ec)
        result.message() << "error " << ec;
    return result;
}

inline bool is_system_error(error_code const& ec, int value) {
    return ec == system_error(value);
}

// Runs `call`, which must throw filesystem_error with the error `value`
// (system category, or generic when `system` is false) and the given paths;
// returns its what(). A failure names the line of the caller.
template <class Call>
std::string expect_filesystem_error(Call call, int value, fs::path const& p1 = {},
                                    fs::path const& p2 = {}, bool system = true,
                                    std::source_location where = std::source_location::current()) {
    QUILL_TEST_CONTEXT("filesystem_error expected at " << where.file_name() << '(' << where.line()
                                                       << ')') {
        try {
            call();
        } catch (fs::filesystem_error const& e) {
            QUILL_CHECK_EQUAL(e.code().value(), value);
            quill::system::error_category const& category =
                system ? quill::system::system_category() : quill::system::generic_category();
            QUILL_CHECK_MESSAGE(e.code().category() == category,
                                "category " << e.code().category().name() << ", not "
                                            << category.name());
            QUILL_CHECK_EQUAL(narrow(e.path1()), narrow(p1));
            QUILL_CHECK_EQUAL(narrow(e.path2()), narrow(p2));
            return e.what();
        }
        QUILL_ERROR("no filesystem_error thrown");
    }
    return {};
}

} // namespace fs_test

// A status in a failed check: its type and permissions (octal).
template <>
struct quill::test_tools::tt_detail::print_log_value<quill::filesystem::file_status> {
    void operator()(std::ostream& os, quill::filesystem::file_status const& s) {
        os << "file_status(" << int(s.type()) << ", 0" << std::oct << int(s.permissions())
           << std::dec << ')';
    }
};

#endif
