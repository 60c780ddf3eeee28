// File name checks, one table per check (through the library's umbrella
// header, which this also keeps compiling).
#define QUILL_TEST_MODULE filesystem_portability
#include <quill/test/unit_test.hpp>

#include "test_support.hpp"

#include <quill/filesystem.hpp>

#include <string>

namespace fs = quill::filesystem;

namespace {

// Runs tables of names through the library's name predicates and compares each answer with the
// expected one. Every case fills a local array of rows and hands it to check_all together with the
// predicate and its printed name. Where two predicates must agree, one table serves both.
struct row {
    // Holds a std::string because a name may contain a NUL, which a plain C string would cut off.
    std::string name;
    bool expected;
};

// N is deduced from the array, so rows can be added without keeping a count.
template <std::size_t N>
void check_all(char const* check, bool (*fn)(std::string const&), row const (&rows)[N]) {
    for (row const& r : rows)
        FS_EXPECT("name " + fs_test::show(r.name), check, fn(r.name), r.expected);
}

} // namespace

QUILL_AUTO_TEST_CASE(windows_name) {
    // The explicit length 3 keeps the NUL inside the name; without it the row would read "a",
    // which is valid. A trailing dot or blank is refused, with "." and ".." as the exceptions.
    row const rows[] = {
        {"", false},     {" a", false},   {"a ", false},     {"a.", false},
        {".", true},     {"..", true},    {"...", false},    {"a:b", false},
        {"a\tb", false}, {"a<b", false},  {"a>b", false},    {"a\"b", false},
        {"a/b", false},  {"a\\b", false}, {"a|b", false},    {std::string("a\0b", 3), false},
        {"\x1f", false}, {"a b", true},   {"abc.txt", true}, {"a", true},
        {"-a", true},    {"\x7f", true},  {" ", false},
    };
    check_all("windows_name()", fs::windows_name, rows);
    check_all("native()", fs::native, rows);
}

QUILL_AUTO_TEST_CASE(portable_posix_name) {
    row const rows[] = {
        {"", false},        {"abc", true},  {"a.b-c_d", true}, {"-a", true},
        {".profile", true}, {"a b", false}, {"a:b", false},    {"\xc3\xa9", false},
    };
    check_all("portable_posix_name()", fs::portable_posix_name, rows);
}

QUILL_AUTO_TEST_CASE(portable_name) {
    // Stricter than the POSIX table at the edges: "-a" and ".profile" pass there and fail here.
    row const rows[] = {
        {"", false},         {".", true},     {"..", true},   {"-a", false},
        {".profile", false}, {"a.b.c", true}, {"abc", true},  {"a b", false},
        {"a.", false},       {"a_b-c", true}, {"a:b", false},
    };
    check_all("portable_name()", fs::portable_name, rows);
}

QUILL_AUTO_TEST_CASE(portable_directory_name) {
    // Apart from "." and "..", a dot is refused, so "a.b" fails.
    row const rows[] = {
        {"a.b", false}, {"..", true}, {".", true}, {"abc", true}, {"", false}, {"-x", false},
    };
    check_all("portable_directory_name()", fs::portable_directory_name, rows);
}

QUILL_AUTO_TEST_CASE(portable_file_name) {
    // One dot with a short extension passes: "abc.txt" has three characters after it, "abc.text"
    // four. The dot directories are no file names.
    row const rows[] = {
        {"a.b.c", false}, {"abc.txt", true}, {"abc.text", false}, {"abc", true}, {".", false},
        {"..", false},    {"abc.", false},   {"a.b", true},       {"", false},   {".txt", false},
    };
    check_all("portable_file_name()", fs::portable_file_name, rows);
}

QUILL_AUTO_TEST_CASE(reserved_device_names_are_refused_by_every_windows_check) {
    // A device name stays one with an extension and in any case.
    row const rows[] = {
        {"CON", false},      {"nul", false},  {"Prn", false},        {"aux.h", false},
        {"COM1.txt", false}, {"com9", false}, {"LPT1", false},       {"lpt9.tar.gz", false},
        {"NUL .txt", false}, {"COM0", true},  {"COM10", true},       {"LPT", true},
        {"console", true},   {"nul_", true},  {"auxiliary.h", true}, {"xcon", true},
    };
    check_all("windows_name()", fs::windows_name, rows);
    check_all("native()", fs::native, rows);
    check_all("portable_name()", fs::portable_name, rows);
    // The accepted rows must also meet this check's own rules, so they carry at most one dot and a
    // short extension.
    check_all("portable_file_name()", fs::portable_file_name, rows);
    // The POSIX check knows no devices.
    QUILL_CHECK(fs::portable_posix_name("CON"));
}
