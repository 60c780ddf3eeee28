// The platform layer: replacing it, and the native implementation of the
// running system (on Windows, the real file interface in a scratch
// directory; in the Linux build, UTF-8 file names and no file calls).
#define QUILL_TEST_MODULE filesystem_platform_layer
#include <quill/test/unit_test.hpp>

#include "fake_platform.hpp"
#include "test_support.hpp"

#include <quill/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace fsd = quill::filesystem::detail;

// Goes by addresses: replace_platform() returns the platform that was in force before the call,
// and current_platform() then yields exactly the object passed in.
QUILL_AUTO_TEST_CASE(a_replacement_platform_is_used_until_restored) {
    fsd::platform const& native = fsd::current_platform();
    {
        fs_test::fake_platform fake;
        fsd::platform const* const previous = fsd::replace_platform(&fake);
        QUILL_TEST(previous == &native);
        QUILL_TEST(&fsd::current_platform() == &fake);
        // A null pointer puts the native platform back. This has to happen before the block ends,
        // since fake is destroyed there and the layer would be left pointing at a dead object.
        QUILL_TEST(fsd::replace_platform(nullptr) == &fake);
    }
    QUILL_TEST(&fsd::current_platform() == &native);
}

// The base class answers each of these calls with a failure and still writes the output arguments,
// so a caller that skips the result does not read a stale value: attributes goes from 0 to
// invalid_attributes.
QUILL_AUTO_TEST_CASE(the_base_platform_supports_nothing) {
    fsd::platform const base;
    std::uint32_t attributes = 0;
    fsd::call_result const r = base.get_file_attributes(L"x", attributes);
    QUILL_CHECK(!r.ok());
    QUILL_CHECK_EQUAL(r.error(), fsd::errors::not_supported);
    QUILL_CHECK_EQUAL(attributes, fsd::file_flags::invalid_attributes);
    // Any non-null address will do here. It is not used as a handle, it only shows that a failed
    // create_file() overwrites the output with null.
    fsd::native_handle handle = &attributes;
    QUILL_CHECK_EQUAL(base.create_file(L"x", 0, 0, 3, 0, handle).error(),
                      fsd::errors::not_supported);
    QUILL_TEST(handle == nullptr);
    // random_bytes() returns a plain status instead of a call_result, with 0 meaning success.
    QUILL_CHECK(base.random_bytes(&attributes, sizeof attributes) != 0);
}

// Lengths are passed explicitly and the result counts converted units without a terminator, so
// three characters give 3 and the strings are built from exactly that many units.
QUILL_AUTO_TEST_CASE(native_conversions) {
    fsd::platform const& sys = fsd::current_platform();
    wchar_t wide[16];
    char narrow[16];
    QUILL_CHECK_EQUAL(sys.multi_byte_to_wide(fsd::code_page::ansi, "abc", 3, wide, 16), 3u);
    QUILL_CHECK_EQUAL(std::wstring(wide, 3), std::wstring(L"abc"));
    QUILL_CHECK_EQUAL(sys.wide_to_multi_byte(fsd::code_page::ansi, L"abc", 3, narrow, 16), 3u);
    QUILL_CHECK_EQUAL(std::string(narrow, 3), std::string("abc"));
    // No room: nothing converts.
    QUILL_CHECK_EQUAL(sys.multi_byte_to_wide(fsd::code_page::ansi, "abc", 3, wide, 2), 0u);
    // Three characters into a room of two give 0, not a partial count of 2, so 0 is the only sign
    // of failure a caller has to test for.
    QUILL_CHECK_EQUAL(sys.wide_to_multi_byte(fsd::code_page::ansi, L"abc", 3, narrow, 2), 0u);
}

#if defined(_WIN32)

namespace {

// With this disposition create_file() fails if the file is already there, which is one reason the
// test first deletes what an earlier run left.
constexpr std::uint32_t create_new = 1;
constexpr std::uint32_t error_no_more_files = 18;
constexpr std::uint32_t error_envvar_not_found = 203;

// A relative name, so the directory appears below the current directory of the test process, which
// must be writable.
std::wstring const scratch = L"filesystem_platform_scratch";

} // namespace

// One long sequence in which each step needs the state left by the ones before. The cleanup
// deletes the files first, because a directory that still has entries cannot be removed; its
// results are ignored, as normally there is nothing to delete.
QUILL_AUTO_TEST_CASE(win32_files_and_directories) {
    fsd::platform const& sys = fsd::current_platform();
    std::wstring const file = scratch + L"\\f.txt";
    std::wstring const copy = scratch + L"\\g.txt";
    std::wstring const moved = scratch + L"\\h.txt";
    // Leftovers of an interrupted run.
    (void)sys.delete_file(file.c_str());
    (void)sys.delete_file(copy.c_str());
    (void)sys.delete_file(moved.c_str());
    (void)sys.remove_directory(scratch.c_str());

    QUILL_CHECK(sys.create_directory(scratch.c_str()).ok());
    fsd::call_result const again = sys.create_directory(scratch.c_str());
    QUILL_CHECK(!again.ok() && again.error() == fsd::errors::already_exists);
    std::uint32_t attributes = 0;
    QUILL_CHECK(sys.get_file_attributes(scratch.c_str(), attributes).ok());
    QUILL_CHECK((attributes & fsd::file_flags::attribute_directory) != 0);

    fsd::native_handle handle = nullptr;
    // The share mode is 0, so nothing else can open the file until the handle is closed.
    QUILL_CHECK(sys.create_file(file.c_str(), fsd::file_flags::generic_write, 0, create_new,
                                fsd::file_flags::attribute_normal, handle)
                    .ok());
    QUILL_CHECK(handle != nullptr);
    // Nothing is written: the pointer moves to offset 10 and set_end_of_file() then extends the
    // file to that point, which is where the size of 10 below comes from.
    QUILL_CHECK(sys.set_file_pointer(handle, 10).ok());
    QUILL_CHECK(sys.set_end_of_file(handle).ok());
    // File times count units of 100 ns, 10000000 to the second. The first term is 1970-01-01, and
    // 86400 seconds add 864000000000, giving 116445600000000000.
    std::uint64_t const stamp = 116444736000000000ULL + 10000000ULL * 86400; // 1970-01-02
    // Null pointers leave the creation and access times as they are; only the last write time is
    // set, and it is the only one read back below.
    QUILL_CHECK(sys.set_file_time(handle, nullptr, nullptr, &stamp).ok());
    fsd::file_information info;
    QUILL_CHECK(sys.get_file_information(handle, info).ok());
    QUILL_CHECK_EQUAL(info.size_low, 10u);
    QUILL_CHECK_EQUAL(info.number_of_links, 1u);
    std::uint64_t written = 0;
    QUILL_CHECK(sys.get_file_time(handle, nullptr, nullptr, &written).ok());
    QUILL_CHECK_EQUAL(written, stamp);
    // Must come before the copy below, which could not open the file while this handle holds it
    // without sharing.
    sys.close_handle(handle);

    fsd::file_attribute_data data;
    // The query by path has to agree with what was set through the handle, in both size and time.
    QUILL_CHECK(sys.get_file_attributes_ex(file.c_str(), data).ok());
    QUILL_CHECK_EQUAL(data.size_low, 10u);
    QUILL_CHECK_EQUAL(data.last_write_time, stamp);

    // The last argument forbids overwriting. The first copy succeeds as g.txt does not exist yet,
    // and the same call repeated then fails with file_exists.
    QUILL_CHECK(sys.copy_file(file.c_str(), copy.c_str(), true).ok());
    fsd::call_result const exists = sys.copy_file(file.c_str(), copy.c_str(), true);
    QUILL_CHECK(!exists.ok() && exists.error() == fsd::errors::file_exists);
    // The move takes g.txt away, so the directory holds f.txt and h.txt from here on.
    QUILL_CHECK(sys.move_file_ex(copy.c_str(), moved.c_str(),
                                 fsd::file_flags::move_replace_existing |
                                     fsd::file_flags::move_copy_allowed)
                    .ok());

    std::vector<std::wstring> names;
    fsd::find_data entry;
    fsd::native_handle search = nullptr;
    std::wstring const pattern = scratch + L"\\*";
    QUILL_CHECK(sys.find_first_file(pattern.c_str(), entry, search).ok());
    // find_first_file() has already filled entry, so the loop starts from a made-up success and
    // handles that entry before it asks for the next one. Calling find_next_file() first would
    // lose it.
    fsd::call_result next = fsd::call_result::success();
    while (next.ok()) {
        std::wstring const name = entry.name;
        // The pattern also matches the directory itself and its parent. Without this filter the
        // count below would be 4 instead of 2.
        if (name != L"." && name != L"..")
            names.push_back(name);
        next = sys.find_next_file(search, entry);
    }
    // Tells the regular end of the listing from a search that broke off with some other error.
    QUILL_CHECK_EQUAL(next.error(), error_no_more_files);
    // A search handle is ended with find_close(), not close_handle(), and before the directory is
    // removed, since an open search can keep it in use.
    sys.find_close(search);
    QUILL_CHECK_EQUAL(names.size(), 2u);

    fsd::call_result const not_empty = sys.remove_directory(scratch.c_str());
    QUILL_CHECK(!not_empty.ok() && not_empty.error() != 0);
    QUILL_CHECK(sys.delete_file(file.c_str()).ok());
    QUILL_CHECK(sys.delete_file(moved.c_str()).ok());
    QUILL_CHECK(sys.remove_directory(scratch.c_str()).ok());
    fsd::call_result const gone = sys.get_file_attributes(scratch.c_str(), attributes);
    QUILL_CHECK(!gone.ok() && gone.error() == fsd::errors::file_not_found);
    // The directory is gone too, so the error is path_not_found, whereas the directory missing
    // from an existing parent gave file_not_found just above. The failed open must also leave
    // handle null, whatever it held before.
    fsd::call_result const missing =
        sys.create_file(file.c_str(), 0, fsd::file_flags::share_all, fsd::file_flags::open_existing,
                        fsd::file_flags::backup_semantics, handle);
    QUILL_CHECK(!missing.ok() && missing.error() == fsd::errors::path_not_found);
    QUILL_TEST(handle == nullptr);
}

QUILL_AUTO_TEST_CASE(win32_process_and_system) {
    fsd::platform const& sys = fsd::current_platform();
    wchar_t buffer[1024];
    std::size_t length = 0;
    // Asking with a null buffer succeeds and reports the room needed. For a directory of 4
    // characters that is 5; the second call, with a real buffer, reports 4.
    QUILL_CHECK(sys.get_current_directory(nullptr, 0, length).ok());
    QUILL_CHECK(length > 1); // the size needed, terminator included
    std::size_t const needed = length;
    QUILL_CHECK(sys.get_current_directory(buffer, 1024, length).ok());
    QUILL_CHECK_EQUAL(length, needed - 1);
    // Copied out now because the calls below reuse buffer.
    std::wstring const current(buffer, length);

    // A relative name is resolved against the current directory, so the result starts with it and
    // is longer.
    QUILL_CHECK(sys.get_full_path_name(L"x", buffer, 1024, length).ok());
    std::wstring const full(buffer, length);
    QUILL_CHECK(full.size() > current.size() && full.compare(0, current.size(), current) == 0);

    QUILL_CHECK(sys.get_windows_directory(buffer, 1024, length).ok());
    QUILL_CHECK(length > 0);
    QUILL_CHECK(sys.get_environment_variable(L"PATH", nullptr, 0, length).ok());
    QUILL_CHECK(length > 0);
    // An unset variable is a failure with its own error, which keeps it apart from one that is
    // set.
    fsd::call_result const unset =
        sys.get_environment_variable(L"QUILL_SURELY_NOT_SET_ANYWHERE", buffer, 1024, length);
    QUILL_CHECK(!unset.ok() && unset.error() == error_envvar_not_found);

    fsd::disk_space space;
    QUILL_CHECK(sys.get_disk_free_space(current.c_str(), space).ok());
    QUILL_CHECK(space.total > 0 && space.total >= space.total_free);

    unsigned char random[16] = {};
    QUILL_CHECK_EQUAL(sys.random_bytes(random, sizeof random), 0);
    bool any = false;
    // Sixteen random bytes are all zero with a chance of 1 in 2^128, so a single non-zero byte is
    // enough to show that the buffer was filled.
    for (unsigned char b : random)
        any = any || b != 0;
    QUILL_CHECK(any);

    std::string text;
    QUILL_CHECK(sys.system_message(2, text).ok());
    QUILL_CHECK(!text.empty());
    char narrow[256];
    // The overload for a caller's buffer returns a length, where the std::string one returns a
    // call_result.
    QUILL_CHECK(sys.system_message(2, narrow, sizeof narrow) > 0);
    std::string none;
    QUILL_CHECK(!sys.system_message(0x2FFFFFFF, none).ok());
    QUILL_CHECK(sys.file_apis_are_ansi());
}

#else

// Wide text is UTF-16 here even if wchar_t has 32 bits: the four octets of the last row become the
// two units D83D and DE00. One direction passes ansi and the other oem, and both have to mean
// UTF-8.
QUILL_AUTO_TEST_CASE(posix_names_are_utf8) {
    fsd::platform const& sys = fsd::current_platform();
    struct row {
        char const* name;
        std::string narrow;
        std::wstring wide;
    };
    row const rows[] = {
        {"two octets", "\xc3\xa9", L"\x00e9"},
        {"three octets", "\xe2\x82\xac", L"\x20ac"},
        {"a surrogate pair", "\xf0\x9f\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
    };
    for (row const& r : rows) {
        wchar_t wide[8];
        std::size_t const n =
            sys.multi_byte_to_wide(fsd::code_page::ansi, r.narrow.data(), r.narrow.size(), wide, 8);
        FS_EXPECT(r.name, "to wide", std::wstring(wide, n), r.wide);
        char narrow[8];
        std::size_t const m =
            sys.wide_to_multi_byte(fsd::code_page::oem, r.wide.data(), r.wide.size(), narrow, 8);
        FS_EXPECT(r.name, "to narrow", std::string(narrow, m), r.narrow);
    }
    struct bad {
        char const* name;
        std::string narrow;
    };
    // Malformed input converts to nothing at all: the result is 0, with no replacement character
    // and no count for a valid part.
    bad const invalid[] = {{"lone continuation", "\x80"},
                           {"cut sequence", "\xe2\x82"},
                           {"overlong", "\xc0\xaf"},
                           {"surrogate", "\xed\xa0\x80"},
                           {"above U+10FFFF", "\xf4\x90\x80\x80"}};
    for (bad const& b : invalid) {
        wchar_t wide[8];
        FS_EXPECT(
            b.name, "to wide",
            sys.multi_byte_to_wide(fsd::code_page::ansi, b.narrow.data(), b.narrow.size(), wide, 8),
            std::size_t{0});
    }
    // Half of a surrogate pair has no UTF-8 form. The array has no terminator, so the length of 1
    // is what bounds the read.
    wchar_t const lone[] = {wchar_t(0xD800)};
    char narrow[8];
    QUILL_CHECK_EQUAL(sys.wide_to_multi_byte(fsd::code_page::ansi, lone, 1, narrow, 8), 0u);
}

QUILL_AUTO_TEST_CASE(posix_has_no_file_calls_or_texts) {
    fsd::platform const& sys = fsd::current_platform();
    std::uint32_t attributes = 0;
    // The current directory surely exists, so the failure comes from the missing support and not
    // from the name.
    QUILL_CHECK_EQUAL(sys.get_file_attributes(L".", attributes).error(),
                      fsd::errors::not_supported);
    std::string text;
    QUILL_CHECK(!sys.system_message(2, text).ok());
    // With no system text to be had, the category makes up a message from the number.
    QUILL_CHECK_EQUAL(quill::system::system_category().message(2),
                      std::string("Unknown error (2)"));
}

#endif
