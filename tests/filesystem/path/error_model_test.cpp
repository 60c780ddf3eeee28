// Error categories, codes and conditions, system_error, filesystem_error and
// the reporting convention. System message texts come from a scripted
// platform; the real texts are covered where Windows provides them.
#define QUILL_TEST_MODULE filesystem_error_model
#include <quill/test/unit_test.hpp>

#include "fake_platform.hpp"
#include "test_support.hpp"

#include "filesystem/report_error.hpp"

#include <quill/filesystem/codecvt_error_category.hpp>
#include <quill/filesystem/exception.hpp>
#include <quill/system/error_code.hpp>
#include <quill/system/system_error.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = quill::filesystem;
namespace sys = quill::system;
using std::errc;

namespace {

// A category that decides for itself which values fail.
struct odd_values_fail final : sys::error_category {
    char const* name() const noexcept override { return "odd"; }
    std::string message(int ev) const override { return "odd " + std::to_string(ev); }
    // The remainder is compared with 0 and not with 1 because it is negative for negative odd
    // values: -3 % 2 is -1, so -3 fails, while 2 and 0 do not.
    bool failed(int ev) const noexcept override { return ev % 2 != 0; }
};

// Stands for a category whose text cannot be had. The buffer form of message() must then hand back
// a fixed text, and system_error::what() must fall back to its what-argument; both are checked
// below.
struct throwing_category final : sys::error_category {
    char const* name() const noexcept override { return "throwing"; }
    std::string message(int) const override { throw std::runtime_error("no text"); }
};

// Two categories with one identifier are one category.
struct numbered final : sys::error_category {
    // The identifier handed to the base is what makes separate objects equal. odd_values_fail
    // passes none, so two of its objects are different categories in spite of their common type
    // and name.
    numbered() : sys::error_category(0x1234) {}
    char const* name() const noexcept override { return "numbered"; }
    std::string message(int) const override { return {}; }
};

// Switches the fake to scripted message texts and returns the same object, so that the call can
// stand inside the constructor of a platform_scope. A null text resets message_text, which makes
// the lookup fail; an empty string would instead be a lookup that succeeds with no text.
fs_test::fake_platform& messages(fs_test::fake_platform& fake, char const* text) {
    fake.script_messages = true;
    if (text)
        fake.message_text = text;
    else
        fake.message_text.reset();
    return fake;
}

} // namespace

QUILL_AUTO_TEST_SUITE(categories_and_codes)

QUILL_AUTO_TEST_CASE(category_names_and_identity) {
    QUILL_CHECK_EQUAL(std::string(sys::system_category().name()), std::string("system"));
    QUILL_CHECK_EQUAL(std::string(sys::generic_category().name()), std::string("generic"));
    // The identifiers are pinned as numbers because the comparisons below would still pass if both
    // of them changed.
    QUILL_CHECK_EQUAL(sys::system_category().id(), 0x8FAFD21E25C5E09BULL);
    QUILL_CHECK_EQUAL(sys::generic_category().id(), 0xB2AB117A257EDF0DULL);
    QUILL_CHECK(sys::system_category() == sys::system_category());
    QUILL_CHECK(!(sys::system_category() == sys::generic_category()));
    numbered const a, b;
    QUILL_CHECK(a == b);
    odd_values_fail const c, d;
    QUILL_CHECK(c == c);
    QUILL_CHECK(!(c == d));
}

QUILL_AUTO_TEST_CASE(error_code_state) {
    // A default-constructed code is value 0 in the system category, not a code without a category.
    // Later checks use sys::error_code() as the cleared state and rely on this.
    sys::error_code const cleared;
    QUILL_CHECK_EQUAL(cleared.value(), 0);
    QUILL_CHECK(!cleared.failed());
    QUILL_CHECK(!cleared);
    QUILL_CHECK(cleared.category() == sys::system_category());

    struct row {
        char const* name;
        sys::error_code code;
        bool failed;
    };
    odd_values_fail const odd;
    // Whether a code fails is the category's decision and not a test of the value against 0: 2
    // fails in the generic category but not in odd, where 3 does.
    row const rows[] = {
        {"system 5", sys::error_code(5, sys::system_category()), true},
        {"system 0", sys::error_code(0, sys::system_category()), false},
        {"generic 2", sys::error_code(2, sys::generic_category()), true},
        {"codecvt 1", sys::error_code(1, fs::codecvt_error_category()), true},
        {"odd 2 does not fail", sys::error_code(2, odd), false},
        {"odd 3 fails", sys::error_code(3, odd), true},
    };
    for (row const& r : rows) {
        FS_EXPECT(r.name, "failed()", r.code.failed(), r.failed);
        FS_EXPECT(r.name, "operator bool", static_cast<bool>(r.code), r.failed);
    }

    sys::error_code ec(5, sys::system_category());
    // Clearing resets the category along with the value, here from system:5 to system:0. The
    // assign() that follows must in turn replace both.
    ec.clear();
    QUILL_TEST(ec == sys::error_code());
    ec.assign(3, odd);
    // Addresses are compared to show that the code refers to the very object it was given and
    // holds no copy. A category therefore has to outlive the codes that use it.
    QUILL_CHECK(ec.failed() && &ec.category() == &odd);
    QUILL_TEST(sys::make_error_code(errc::file_exists) ==
               sys::error_code(static_cast<int>(errc::file_exists), sys::generic_category()));
    // The streamed form is the category name, a colon and the value, without the message text, so
    // no platform lookup has to be scripted here.
    std::ostringstream os;
    os << sys::error_code(5, sys::system_category());
    QUILL_CHECK_EQUAL(os.str(), std::string("system:5"));
}

QUILL_AUTO_TEST_CASE(system_errors_map_to_generic_conditions) {
    struct row {
        // Wide enough to write values such as 0x80070005 as positive numbers; they do not fit a
        // 32-bit int.
        long long windows;
        // A negative marker cannot collide with an expected result, because the conditions in the
        // table are 0 or positive errc values.
        int generic; // -1: stays in the system category
    };
    // Several system values may share one condition, as 2 and 3 do, so the mapping cannot be
    // reversed. Values whose upper half is 0x8007, 0xC007 or 0xA007 are mapped by their low 16
    // bits: 0xA0070002 is treated as 2. With 0x8008 above it, the same 5 is left alone.
    row const rows[] = {
        {0, 0},
        {1, static_cast<int>(errc::function_not_supported)},
        {2, static_cast<int>(errc::no_such_file_or_directory)},
        {3, static_cast<int>(errc::no_such_file_or_directory)},
        {5, static_cast<int>(errc::permission_denied)},
        {32, static_cast<int>(errc::permission_denied)},
        {80, static_cast<int>(errc::file_exists)},
        {183, static_cast<int>(errc::file_exists)},
        {145, static_cast<int>(errc::directory_not_empty)},
        {111, static_cast<int>(errc::filename_too_long)},
        {995, static_cast<int>(errc::operation_canceled)},
        {10060, static_cast<int>(errc::timed_out)},
        {10065, static_cast<int>(errc::host_unreachable)},
        {0x80070005LL, static_cast<int>(errc::permission_denied)},
        {0xC0070005LL, static_cast<int>(errc::permission_denied)},
        {0xA0070002LL, static_cast<int>(errc::no_such_file_or_directory)},
        {0x80080005LL, -1},
        {87, -1},
        {50, -1},
        {0x80070057LL, -1}, // 87 wrapped: still not mapped, and kept as given
    };
    for (row const& r : rows) {
        // Going through unsigned keeps the 32 bits as they are: 0x80070005 is 2147942405 and
        // becomes -2147024891, the form in which an error code carries it.
        int const ev = static_cast<int>(static_cast<unsigned>(r.windows));
        sys::error_condition const cond = sys::system_category().default_error_condition(ev);
        std::string const name = "system error " + std::to_string(r.windows);
        // An unmapped value comes back whole and in its own category. For 0x80070057 the condition
        // holds the full negative number, not the 87 in its low half.
        if (r.generic < 0) {
            FS_EXPECT(name, "condition value", cond.value(), ev);
            FS_EXPECT(name, "condition is system", cond.category() == sys::system_category(), true);
        } else {
            FS_EXPECT(name, "condition value", cond.value(), r.generic);
            FS_EXPECT(name, "condition is generic", cond.category() == sys::generic_category(),
                      true);
        }
    }
}

QUILL_AUTO_TEST_CASE(error_codes_equal_their_conditions) {
    // Comparing a code with an errc goes through the category's default condition: system 5
    // becomes generic permission_denied, and that is what gets compared, not the number 5.
    sys::error_code const denied(5, sys::system_category());
    QUILL_TEST(denied == errc::permission_denied);
    QUILL_CHECK(denied == sys::error_condition(errc::permission_denied));
    QUILL_CHECK(!(denied == errc::no_such_file_or_directory));
    // The wrapped value takes the same route: its low half is 2, so it equals the condition of
    // plain system error 2.
    QUILL_TEST(sys::error_code(0x80070002, sys::system_category()) ==
               errc::no_such_file_or_directory);
    // 87 is in no entry of the table.
    errc const every_condition[] = {errc::no_such_file_or_directory,
                                    errc::interrupted,
                                    errc::io_error,
                                    errc::bad_file_descriptor,
                                    errc::resource_unavailable_try_again,
                                    errc::not_enough_memory,
                                    errc::permission_denied,
                                    errc::bad_address,
                                    errc::device_or_resource_busy,
                                    errc::file_exists,
                                    errc::cross_device_link,
                                    errc::no_such_device,
                                    errc::invalid_argument,
                                    errc::too_many_files_open,
                                    errc::no_space_on_device,
                                    errc::filename_too_long,
                                    errc::no_lock_available,
                                    errc::function_not_supported,
                                    errc::directory_not_empty,
                                    errc::address_in_use,
                                    errc::address_not_available,
                                    errc::address_family_not_supported,
                                    errc::connection_already_in_progress,
                                    errc::operation_canceled,
                                    errc::connection_aborted,
                                    errc::connection_refused,
                                    errc::connection_reset,
                                    errc::destination_address_required,
                                    errc::host_unreachable,
                                    errc::operation_in_progress,
                                    errc::already_connected,
                                    errc::message_size,
                                    errc::network_down,
                                    errc::network_reset,
                                    errc::network_unreachable,
                                    errc::no_buffer_space,
                                    errc::no_protocol_option,
                                    errc::not_connected,
                                    errc::not_a_socket,
                                    errc::operation_not_supported,
                                    errc::protocol_not_supported,
                                    errc::wrong_protocol_type,
                                    errc::timed_out,
                                    errc::operation_would_block};
    // With no mapping, the default condition is 87 in the system category, which differs from a
    // generic condition whatever its number. That includes invalid_argument, which one might
    // expect 87 to match.
    sys::error_code const unmapped(87, sys::system_category());
    for (errc e : every_condition)
        FS_EXPECT("system error 87 against generic " + std::to_string(static_cast<int>(e)), "equal",
                  unmapped == e, false);
    // A generic code is its own condition.
    QUILL_TEST(sys::make_error_code(errc::io_error) == errc::io_error);
    // The number of io_error is itself 5 in the usual C libraries, so the values agree and the
    // category alone tells the two apart. A comparison of values only would wrongly succeed.
    QUILL_CHECK(
        !(sys::make_error_code(errc::io_error) == sys::error_condition(5, sys::system_category())));
}

// The generic values are the run-time library's numbers; on Windows they are
// the ones of its C library.
QUILL_AUTO_TEST_CASE(generic_values_of_the_windows_runtime) {
#if defined(_WIN32)
    // The numbers are literals so that a different errc definition shows. They hold for this
    // run-time library only; filename_too_long, for example, is 38 here and 36 on Linux. On other
    // platforms the body is empty and the case passes.
    struct row {
        errc e;
        int value;
    };
    row const rows[] = {
        {errc::no_such_file_or_directory, 2},
        {errc::permission_denied, 13},
        {errc::file_exists, 17},
        {errc::invalid_argument, 22},
        {errc::filename_too_long, 38},
        {errc::function_not_supported, 40},
        {errc::directory_not_empty, 41},
        {errc::address_in_use, 100},
        {errc::operation_canceled, 105},
        {errc::timed_out, 138},
        {errc::operation_would_block, 140},
        {errc::value_too_large, 132},
    };
    for (row const& r : rows)
        FS_EXPECT("errc " + std::to_string(r.value), "value", static_cast<int>(r.e), r.value);
#endif
}

// != is the negation of == in every form, either way round, and < orders
// categories, conditions and codes consistently with ==.
QUILL_AUTO_TEST_CASE(inequality_and_order) {
    sys::error_code const exists = sys::make_error_code(errc::file_exists);
    sys::error_code const none;
    // An errc can stand on either side, and each side needs its own overload or conversion, so
    // both spellings are tried.
    QUILL_CHECK(exists != errc::permission_denied && errc::permission_denied != exists);
    QUILL_CHECK(!(exists != errc::file_exists) && !(errc::file_exists != exists));
    QUILL_CHECK(errc::file_exists == exists);
    sys::error_condition const cond(errc::file_exists);
    QUILL_CHECK(cond == exists && !(cond != exists) && !(exists != cond));
    QUILL_CHECK(none != exists && !(exists != exists));
    QUILL_CHECK(sys::system_category() != sys::generic_category());

    numbered const a, b;
    odd_values_fail const c, d;
    // The set mixes the cases that matter to the comparison: two built-in categories, two objects
    // with one identifier (a and b), and two objects of one type without a common identifier (c
    // and d).
    sys::error_category const* const categories[] = {
        &sys::system_category(), &sys::generic_category(), &a, &b, &c, &d};
    // All 36 ordered pairs are visited, each category with itself included, so the rules are also
    // checked with the operands swapped.
    for (auto const* x : categories)
        for (auto const* y : categories) {
            bool const equal = *x == *y;
            QUILL_CHECK_EQUAL(*x != *y, !equal);
            // Exactly one of <, ==, > holds.
            QUILL_CHECK_EQUAL(int(*x < *y) + int(equal) + int(*y < *x), 1);
        }
    QUILL_CHECK(!(a < b) && !(b < a)); // one identifier: one category
    // Within one category the value decides the order.
    sys::error_code const low(1, c), high(2, c);
    QUILL_CHECK(low < high && !(high < low) && !(low < low));
    QUILL_CHECK(sys::error_condition(1, c) < sys::error_condition(2, c));
    // The category is compared before the value: 9 against 1 must not matter when the categories
    // differ. The expected result is c < d itself, because nothing here fixes which of the two
    // objects comes first.
    QUILL_CHECK((sys::error_code(9, c) < sys::error_code(1, d)) == (c < d));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(message_texts)

QUILL_AUTO_TEST_CASE(system_messages_lose_line_ends_and_one_full_stop) {
    struct row {
        char const* system_text; // null: the lookup fails
        int ev;
        char const* message;
    };
    // Line ends go first, however many there are, and then a single full stop: "Two
    // stops..\r\n\r\n" becomes "Two stops.." and then "Two stops.". A text of line ends alone
    // gives an empty message, not the fallback, which is kept for a failed lookup and prints the
    // value as a signed number.
    row const rows[] = {
        {"Access is denied.\r\n", 5, "Access is denied"},
        {"No stop\r\n", 5, "No stop"},
        {"Two stops..\r\n\r\n", 5, "Two stops."},
        {"Stop inside. Not at the end\n", 5, "Stop inside. Not at the end"},
        {"\r\n", 5, ""},
        {nullptr, 5, "Unknown error (5)"},
        {nullptr, -2147024891, "Unknown error (-2147024891)"},
    };
    for (row const& r : rows) {
        // A fresh fake for each row keeps messages_asked.at(0) the first lookup of that row. It is
        // declared before the scope, so it is destroyed after the scope that refers to it.
        fs_test::fake_platform fake;
        fs_test::platform_scope const scope(messages(fake, r.system_text));
        std::string const name =
            "system text " + fs_test::show(r.system_text ? r.system_text : "(none)");
        FS_EXPECT(name, "message(ev)", sys::system_category().message(r.ev),
                  std::string(r.message));
        char buffer[64];
        // Filled with a visible character so that a terminator left out would show as trailing z's
        // in the comparison.
        std::memset(buffer, 'z', sizeof buffer);
        FS_EXPECT(name, "message(ev, buffer, 64)",
                  std::string(sys::system_category().message(r.ev, buffer, sizeof buffer)),
                  std::string(r.message));
        // The value must reach the platform unaltered, wrapped ones included. The expectation goes
        // through the same conversion to error_number, so the negative row compares correctly.
        FS_EXPECT(name, "value asked", fake.messages_asked.at(0),
                  static_cast<fs_test::fsd::error_number>(r.ev));
    }
}

QUILL_AUTO_TEST_CASE(message_buffers) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    odd_values_fail const odd;
    sys::error_category const* const categories[] = {&sys::system_category(),
                                                     &sys::generic_category(), &odd};
    // The system and generic categories are tried beside odd, which defines only the string form
    // and so takes the buffer form from the base class. Calling through a base pointer makes both
    // forms visible.
    for (sys::error_category const* cat : categories) {
        std::string const name = std::string("category ") + cat->name();
        // Seven characters and a terminator. With length 0 nothing may be written, not even a
        // terminator, which would turn the text into an empty string.
        char buffer[8] = "xxxxxxx";
        FS_EXPECT(name, "len 0 returns the buffer", cat->message(5, buffer, 0) == buffer, true);
        FS_EXPECT(name, "len 0 leaves it", std::string(buffer), std::string("xxxxxxx"));
        // A length of 1 has room for the terminator only, so the result is empty for each
        // category.
        FS_EXPECT(name, "len 1", std::string(cat->message(5, buffer, 1)), std::string(""));
        std::string const full = cat->message(5);
        // Room for four characters and the terminator: "Access is denied" is cut to "Acce", and
        // "odd 5" to "odd ".
        char small[5];
        FS_EXPECT(name, "len 5 truncates", std::string(cat->message(5, small, sizeof small)),
                  full.substr(0, 4));
    }
    // Without a system text the fallback is truncated to the buffer.
    fake.message_text.reset();
    // "Unknown error (5)" has 17 characters; nine of them and the terminator fit, which leaves
    // "Unknown e".
    char small[10];
    QUILL_CHECK_EQUAL(std::string(sys::system_category().message(5, small, sizeof small)),
                      std::string("Unknown e"));
    throwing_category const throwing;
    // The message(int) declared in throwing_category hides the three-argument overload of the
    // base, so the call has to go through a base reference.
    sys::error_category const& as_category = throwing;
    // The expected text has 24 characters and is longer than this buffer, yet it is returned
    // whole. Callers must therefore use the returned pointer and not assume that the text is in
    // their buffer.
    char buffer[16];
    QUILL_CHECK_EQUAL(std::string(as_category.message(1, buffer, sizeof buffer)),
                      std::string("Message text unavailable"));
}

QUILL_AUTO_TEST_CASE(generic_messages_are_the_runtime_texts) {
    // The generic category takes its text from the C library, so no platform is scripted. The
    // strerror result is copied into a string at once, as a later call may overwrite it.
    QUILL_CHECK_EQUAL(sys::generic_category().message(2), std::string(std::strerror(2)));
    QUILL_CHECK_EQUAL(sys::generic_category().message(13), std::string(std::strerror(13)));
    QUILL_CHECK_EQUAL(sys::make_error_code(errc::io_error).message(),
                      std::string(std::strerror(static_cast<int>(errc::io_error))));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(exceptions)

QUILL_AUTO_TEST_CASE(system_error_text) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    struct row {
        char const* what_arg;
        char const* what;
    };
    // The separator belongs to the what-argument: when that is empty, the text starts with the
    // message and not with ": ".
    row const rows[] = {
        {"quill::filesystem::remove", "quill::filesystem::remove: Access is denied"},
        {"", "Access is denied"},
    };
    for (row const& r : rows) {
        sys::system_error const by_string(r.what_arg, sys::error_code(5, sys::system_category()));
        FS_EXPECT(r.what_arg, "what()", std::string(by_string.what()), std::string(r.what));
        // The constructor from a value and a category must compose the same text and hold the same
        // code as the one from a ready error_code.
        sys::system_error const by_value(5, sys::system_category(), r.what_arg);
        FS_EXPECT(r.what_arg, "what() of (value, category)", std::string(by_value.what()),
                  std::string(r.what));
        QUILL_TEST_INFO(fs_test::show(r.what_arg) << ": code()");
        QUILL_TEST(by_value.code() == sys::error_code(5, sys::system_category()));
    }
    // Composed once: a later change of the system text does not show.
    sys::system_error const e("op", sys::error_code(5, sys::system_category()));
    // what() is called before the scripted text changes, so the check holds whether the text is
    // composed at construction or at the first call.
    std::string const first = e.what();
    fake.message_text = "Other";
    QUILL_CHECK_EQUAL(std::string(e.what()), first);
    // A message that throws leaves the what-argument.
    throwing_category const throwing;
    sys::system_error const failing("op", sys::error_code(1, throwing));
    QUILL_CHECK_EQUAL(std::string(failing.what()), std::string("op"));
    // Asked a second time because the first attempt at composing failed; that must not leave a
    // different or half-built text behind.
    QUILL_CHECK_EQUAL(std::string(failing.what()), std::string("op"));
}

QUILL_AUTO_TEST_CASE(filesystem_error_text_names_its_paths) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    sys::error_code const denied(5, sys::system_category());
    struct row {
        char const* name;
        fs::filesystem_error error;
        char const* what;
    };
    // The first path is introduced by ": " and the second by ", ", each independently of the
    // other. With an empty first path the text therefore runs "Access is denied, \"b\"" without a
    // colon. Paths are quoted but not escaped: the backslash of c:\x appears once.
    row const rows[] = {
        {"no path", fs::filesystem_error("quill::filesystem::remove", denied),
         "quill::filesystem::remove: Access is denied"},
        {"one path", fs::filesystem_error("quill::filesystem::remove", fs::path(L"a"), denied),
         "quill::filesystem::remove: Access is denied: \"a\""},
        {"two paths",
         fs::filesystem_error("quill::filesystem::remove", fs::path(L"a"), fs::path(L"b"), denied),
         "quill::filesystem::remove: Access is denied: \"a\", \"b\""},
        {"only the second path",
         fs::filesystem_error("quill::filesystem::rename", fs::path(), fs::path(L"b"), denied),
         "quill::filesystem::rename: Access is denied, \"b\""},
        {"empty what-argument", fs::filesystem_error("", fs::path(L"c:\\x"), denied),
         "Access is denied: \"c:\\x\""},
    };
    for (row const& r : rows)
        FS_EXPECT(r.name, "what()", std::string(r.error.what()), std::string(r.what));
    fs::filesystem_error const e("op", fs::path(L"p1"), fs::path(L"p2"), denied);
    QUILL_CHECK_EQUAL(e.path1().native(), std::wstring(L"p1"));
    QUILL_CHECK_EQUAL(e.path2().native(), std::wstring(L"p2"));
    QUILL_TEST(e.code() == denied);
    // Without path arguments both accessors still work and give empty paths.
    fs::filesystem_error const none("op", denied);
    QUILL_CHECK(none.path1().empty() && none.path2().empty());
}

QUILL_AUTO_TEST_CASE(filesystem_error_copies_share_the_record) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    sys::error_code const denied(5, sys::system_category());
    // Held by pointer so that the original can be destroyed in the middle of the test while its
    // copies live on.
    auto original =
        std::make_unique<fs::filesystem_error>("op", fs::path(L"a"), fs::path(L"b"), denied);
    char const* const text = original->what();
    fs::filesystem_error copy(*original);
    QUILL_CHECK(copy.what() == text); // one shared text: the same pointer
    // Starts with a record of its own, with another text and no paths, which the assignment must
    // give up for the shared one.
    fs::filesystem_error assigned("other", denied);
    assigned = copy;
    QUILL_CHECK(assigned.what() == text);
    // Assigning an error to itself must neither drop nor replace its record; the text pointer
    // stays the same.
    fs::filesystem_error const& itself = assigned;
    assigned = itself;
    QUILL_CHECK(assigned.what() == text);
    // Two holders remain, copy and assigned. The paths and the text must survive the object that
    // first created them.
    original.reset();
    QUILL_CHECK_EQUAL(copy.path1().native(), std::wstring(L"a"));
    QUILL_CHECK_EQUAL(copy.path2().native(), std::wstring(L"b"));
    QUILL_CHECK_EQUAL(std::string(copy.what()), std::string("op: Access is denied: \"a\", \"b\""));
    // Thrown and caught by the base classes.
    QUILL_CHECK_EXCEPTION(throw copy, sys::system_error, [&](sys::system_error const& caught) {
        // Caught by reference to the base, so nothing is sliced off and what() still gives the
        // text with both paths.
        QUILL_CHECK_EQUAL(std::string(caught.what()), std::string(copy.what()));
        return std::string(caught.what()) == copy.what();
    });
}

// The record's count is atomic: copies may die on different threads.
QUILL_AUTO_TEST_CASE(filesystem_error_copies_die_on_other_threads) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    fs::filesystem_error const original("op", fs::path(L"a"),
                                        sys::error_code(5, sys::system_category()));
    // Fetched before the threads start, so that the text exists by then and its address can be
    // compared once they are done.
    char const* const text = original.what();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = original] {
            // Each of the four threads makes and destroys 1000 copies from its own captured one,
            // so some 4000 increments and as many decrements meet on one count.
            for (int i = 0; i < 1000; ++i) {
                fs::filesystem_error const inner(copy);
                (void)inner.path1();
            }
        });
    // Joining comes before the checks because they are about the state after the last copy is
    // gone. A std::thread destroyed while still joinable would also end the program.
    for (std::thread& t : threads)
        t.join();
    // The original is the last holder now. A lost increment could have freed the record early,
    // which would show in the text or in the path read next.
    QUILL_CHECK(original.what() == text);
    QUILL_CHECK_EQUAL(original.path1().native(), std::wstring(L"a"));
}

QUILL_AUTO_TEST_CASE(filesystem_error_falls_back_when_a_path_does_not_convert) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    // Set before the error is built, so no conversion of the path to narrow text can succeed. The
    // wide path itself needs none. what() then drops the path part and keeps the text that
    // system_error gives.
    fake.fail_conversions = true;
    fs::filesystem_error const e("op", fs::path(L"a"), sys::error_code(5, sys::system_category()));
    QUILL_CHECK_EQUAL(std::string(e.what()), std::string("op: Access is denied"));
}

QUILL_AUTO_TEST_CASE(report_error_convention) {
    fs_test::fake_platform fake;
    fs_test::platform_scope const scope(messages(fake, "Access is denied.\r\n"));
    using fs::detail::report;
    // The pointer argument of report() chooses the behaviour: a code behind it is overwritten, and
    // null means that a failure is thrown as filesystem_error.
    sys::error_code const denied = fs::detail::system_error_code(5);

    // Success clears the caller's code and never throws.
    sys::error_code ec(3, sys::system_category());
    report(fs::detail::system_error_code(0), &ec, "op", fs::path(L"a"));
    QUILL_TEST(ec == sys::error_code());
    // There is nothing to compare afterwards: the step passes by returning, since an exception
    // would leave the test case.
    report(fs::detail::system_error_code(0), nullptr, "op");

    // With a code: stored, nothing thrown.
    report(denied, &ec, "op", fs::path(L"a"), fs::path(L"b"));
    QUILL_TEST(ec == denied);
    // The stored code keeps its category. The previous content was a system code, and the generic
    // one must replace it completely.
    report(sys::make_error_code(errc::invalid_argument), &ec, "op");
    QUILL_TEST(ec == errc::invalid_argument);

    // Without: thrown, with the paths given.
    struct row {
        char const* name;
        int paths;
        char const* what;
    };
    row const rows[] = {
        {"no path", 0, "op: Access is denied"},
        {"one path", 1, "op: Access is denied: \"a\""},
        {"two paths", 2, "op: Access is denied: \"a\", \"b\""},
    };
    for (row const& r : rows) {
        // Needed because the checks on the exception stand inside the handler: if report() simply
        // returned, they would be skipped and the row would pass unnoticed.
        bool thrown = false;
        try {
            if (r.paths == 0)
                report(denied, nullptr, "op");
            else if (r.paths == 1)
                report(denied, nullptr, "op", fs::path(L"a"));
            else
                report(denied, nullptr, "op", fs::path(L"a"), fs::path(L"b"));
        } catch (fs::filesystem_error const& e) {
            thrown = true;
            FS_EXPECT(r.name, "what()", std::string(e.what()), std::string(r.what));
            FS_EXPECT(r.name, "code", e.code() == denied, true);
        }
        FS_EXPECT(r.name, "thrown", thrown, true);
    }
}

QUILL_AUTO_TEST_SUITE_END()

// The texts Windows itself gives: no line end and no final full stop survive.
QUILL_AUTO_TEST_CASE(real_system_messages) {
#if defined(_WIN32)
    // No platform_scope is set up here, so the lookups reach Windows. Its wording depends on the
    // system language, and for that reason only the shape of the texts is checked.
    int const values[] = {2, 3, 5, 32, 80, 183};
    for (int ev : values) {
        std::string const text = sys::system_category().message(ev);
        std::string const name = "system error " + std::to_string(ev) + " " + fs_test::show(text);
        FS_EXPECT(name, "non-empty", text.empty(), false);
        FS_EXPECT(name, "trimmed", text.find_last_of("\r\n") == std::string::npos, true);
        FS_EXPECT(name, "no final stop", text.back() != '.', true);
        // The buffer form equals the full text only while that fits into 255 characters and a
        // terminator.
        char buffer[256];
        FS_EXPECT(name, "buffer form", std::string(sys::system_category().message(ev, buffer, 256)),
                  text);
    }
    fs::filesystem_error const e("quill::filesystem::remove", fs::path(L"a"),
                                 sys::error_code(5, sys::system_category()));
    // The expectation is put together from message(5) and not written out, so it holds in whatever
    // language the system answers.
    QUILL_CHECK_EQUAL(std::string(e.what()), "quill::filesystem::remove: " +
                                                 sys::system_category().message(5) + ": \"a\"");
#endif
}
