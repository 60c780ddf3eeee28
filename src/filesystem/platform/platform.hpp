// The one door from the filesystem library to the operating system.
//
// Every call returns whether it succeeded and, when not, the platform's error
// number (a Windows error code; it may be 0 when the system gave none). The
// calls never throw, except std::bad_alloc from growing a caller's string.
// Values are the Windows ones (attributes, flags, FILETIME), so the shared
// code reads the same on every platform.
//
// The base class answers every call with ERROR_NOT_SUPPORTED; an
// implementation overrides what its system provides. Tests install a fake with
// replace_platform() to script results and errors.
#ifndef QUILL_SRC_FILESYSTEM_PLATFORM_PLATFORM_HPP
#define QUILL_SRC_FILESYSTEM_PLATFORM_PLATFORM_HPP

#include <quill/detail/config.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quill::filesystem::detail {

using error_number = std::uint32_t;

// Windows error numbers the library acts on.
namespace errors {
inline constexpr error_number file_not_found = 2;
inline constexpr error_number path_not_found = 3;
inline constexpr error_number invalid_drive = 15;
inline constexpr error_number no_more_files = 18;
inline constexpr error_number not_ready = 21;
inline constexpr error_number sharing_violation = 32;
inline constexpr error_number not_supported = 50;
inline constexpr error_number bad_netpath = 53;
inline constexpr error_number file_exists = 80;
inline constexpr error_number invalid_parameter = 87;
inline constexpr error_number invalid_name = 123;
inline constexpr error_number bad_pathname = 161;
inline constexpr error_number already_exists = 183;
} // namespace errors

// Windows values of attributes, access rights and flags.
namespace file_flags {
inline constexpr std::uint32_t invalid_attributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t attribute_readonly = 0x1;
inline constexpr std::uint32_t attribute_directory = 0x10;
inline constexpr std::uint32_t attribute_normal = 0x80;
inline constexpr std::uint32_t attribute_reparse_point = 0x400;
inline constexpr std::uint32_t generic_write = 0x40000000u;
inline constexpr std::uint32_t file_write_attributes = 0x100;
inline constexpr std::uint32_t share_read = 0x1;
inline constexpr std::uint32_t share_write = 0x2;
inline constexpr std::uint32_t share_delete = 0x4;
inline constexpr std::uint32_t share_all = share_read | share_write | share_delete;
inline constexpr std::uint32_t open_existing = 3;
inline constexpr std::uint32_t backup_semantics = 0x02000000u;
inline constexpr std::uint32_t open_reparse_point = 0x00200000u;
inline constexpr std::uint32_t move_replace_existing = 0x1;
inline constexpr std::uint32_t move_copy_allowed = 0x2;
inline constexpr std::uint32_t symbolic_link_directory = 0x1;
inline constexpr std::uint32_t reparse_tag_symlink = 0xA000000Cu;
inline constexpr std::uint32_t reparse_tag_mount_point = 0xA0000003u;
inline constexpr std::size_t max_reparse_data_size = 16 * 1024;
} // namespace file_flags

class [[nodiscard]] call_result {
public:
    static constexpr call_result success() noexcept { return call_result(true, 0); }
    static constexpr call_result failure(error_number error) noexcept {
        return call_result(false, error);
    }

    constexpr bool ok() const noexcept { return m_ok; }
    constexpr explicit operator bool() const noexcept { return m_ok; }
    // The error number of a failure (0 when the system named none).
    constexpr error_number error() const noexcept { return m_error; }

private:
    constexpr call_result(bool ok, error_number error) noexcept : m_ok(ok), m_error(error) {}

    bool m_ok;
    error_number m_error;
};

// Handles are opaque; null is no handle.
using native_handle = void*;

// The narrow code page of the file functions.
enum class code_page : std::uint32_t { ansi = 0, oem = 1 };

// Times are FILETIME values: 100-nanosecond units since 1601.
struct file_attribute_data {
    std::uint32_t attributes = 0;
    std::uint64_t creation_time = 0;
    std::uint64_t last_access_time = 0;
    std::uint64_t last_write_time = 0;
    std::uint32_t size_high = 0;
    std::uint32_t size_low = 0;
};

struct file_information {
    std::uint32_t attributes = 0;
    std::uint64_t creation_time = 0;
    std::uint64_t last_access_time = 0;
    std::uint64_t last_write_time = 0;
    std::uint32_t volume_serial_number = 0;
    std::uint32_t size_high = 0;
    std::uint32_t size_low = 0;
    std::uint32_t number_of_links = 0;
    std::uint32_t index_high = 0;
    std::uint32_t index_low = 0;
};

struct find_data {
    static constexpr std::size_t name_capacity = 260;

    std::uint32_t attributes = 0;
    std::uint64_t creation_time = 0;
    std::uint64_t last_access_time = 0;
    std::uint64_t last_write_time = 0;
    std::uint32_t size_high = 0;
    std::uint32_t size_low = 0;
    std::uint32_t reparse_tag = 0; // meaningful for reparse points only
    wchar_t name[name_capacity] = {};
};

struct disk_space {
    std::uint64_t free_to_caller = 0;
    std::uint64_t total = 0;
    std::uint64_t total_free = 0;
};

class QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL platform {
public:
    virtual ~platform();

    // Text: narrow text of file names and system messages.
    virtual bool file_apis_are_ansi() const noexcept;
    // Both convert the whole input and return the number of units written,
    // 0 when the input cannot be converted or does not fit.
    virtual std::size_t multi_byte_to_wide(code_page cp, char const* from, std::size_t size,
                                           wchar_t* to, std::size_t room) const noexcept;
    virtual std::size_t wide_to_multi_byte(code_page cp, wchar_t const* from, std::size_t size,
                                           char* to, std::size_t room) const noexcept;
    // Appends the system's text for `ev` (in the ANSI code page) to `text`, as
    // the system gives it, line ends included.
    virtual call_result system_message(error_number ev, std::string& text) const;
    // Writes the system's text for `ev` into `buffer` (at most `size` chars
    // with the terminator); returns the length, 0 on failure.
    virtual std::size_t system_message(error_number ev, char* buffer,
                                       std::size_t size) const noexcept;

    // Attributes by name.
    virtual call_result get_file_attributes(wchar_t const* p,
                                            std::uint32_t& attributes) const noexcept;
    virtual call_result get_file_attributes_ex(wchar_t const* p,
                                               file_attribute_data& data) const noexcept;
    virtual call_result set_file_attributes(wchar_t const* p,
                                            std::uint32_t attributes) const noexcept;

    // Handles.
    virtual call_result create_file(wchar_t const* p, std::uint32_t access, std::uint32_t share,
                                    std::uint32_t disposition, std::uint32_t flags,
                                    native_handle& handle) const noexcept;
    virtual void close_handle(native_handle handle) const noexcept;
    virtual call_result get_file_information(native_handle handle,
                                             file_information& info) const noexcept;
    // The reparse data of an open reparse point, in the REPARSE_DATA_BUFFER layout.
    virtual call_result get_reparse_point(native_handle handle, void* buffer, std::size_t size,
                                          std::size_t& returned) const noexcept;
    // Null pointers leave a time alone.
    virtual call_result get_file_time(native_handle handle, std::uint64_t* creation,
                                      std::uint64_t* last_access,
                                      std::uint64_t* last_write) const noexcept;
    virtual call_result set_file_time(native_handle handle, std::uint64_t const* creation,
                                      std::uint64_t const* last_access,
                                      std::uint64_t const* last_write) const noexcept;
    // Moves the file pointer to `offset` from the beginning.
    virtual call_result set_file_pointer(native_handle handle, std::int64_t offset) const noexcept;
    virtual call_result set_end_of_file(native_handle handle) const noexcept;

    // Directory listing; the end of a listing fails with ERROR_NO_MORE_FILES.
    virtual call_result find_first_file(wchar_t const* pattern, find_data& data,
                                        native_handle& handle) const noexcept;
    virtual call_result find_next_file(native_handle handle, find_data& data) const noexcept;
    virtual void find_close(native_handle handle) const noexcept;

    // Changes.
    virtual call_result copy_file(wchar_t const* from, wchar_t const* to,
                                  bool fail_if_exists) const noexcept;
    virtual call_result create_directory(wchar_t const* p) const noexcept;
    // The new directory takes the attributes of `template_directory`.
    virtual call_result create_directory_ex(wchar_t const* template_directory,
                                            wchar_t const* p) const noexcept;
    virtual call_result move_file_ex(wchar_t const* from, wchar_t const* to,
                                     std::uint32_t flags) const noexcept;
    virtual call_result delete_file(wchar_t const* p) const noexcept;
    virtual call_result remove_directory(wchar_t const* p) const noexcept;
    virtual call_result create_hard_link(wchar_t const* new_link,
                                         wchar_t const* existing) const noexcept;
    virtual call_result create_symbolic_link(wchar_t const* new_link, wchar_t const* target,
                                             std::uint32_t flags) const noexcept;

    // The process and the system. The functions that fill a buffer set
    // `length` like the Windows functions: the characters written without the
    // terminator, or, when the buffer is too small, the size needed with it.
    virtual call_result get_current_directory(wchar_t* buffer, std::size_t size,
                                              std::size_t& length) const noexcept;
    virtual call_result set_current_directory(wchar_t const* p) const noexcept;
    virtual call_result get_full_path_name(wchar_t const* p, wchar_t* buffer, std::size_t size,
                                           std::size_t& length) const noexcept;
    virtual call_result get_windows_directory(wchar_t* buffer, std::size_t size,
                                              std::size_t& length) const noexcept;
    virtual call_result get_environment_variable(wchar_t const* name, wchar_t* buffer,
                                                 std::size_t size,
                                                 std::size_t& length) const noexcept;
    virtual call_result get_disk_free_space(wchar_t const* p, disk_space& space) const noexcept;

    // Fills `buffer` from the system's cryptographic generator; returns the
    // NTSTATUS of the first failing step, 0 on success.
    virtual std::int32_t random_bytes(void* buffer, std::size_t size) const noexcept;
};

// The platform in use: the native one unless a test replaced it.
QUILL_FILESYSTEM_DECL platform const& current_platform() noexcept;
// Installs `replacement` (null: the native platform again); returns the
// previous one. Not synchronised with calls in progress on other threads.
QUILL_FILESYSTEM_DECL platform const* replace_platform(platform const* replacement) noexcept;

// Provided by the implementation of the running system.
platform const& native_platform() noexcept;

// The short name the operations call the platform by.
inline platform const& os() noexcept {
    return current_platform();
}

} // namespace quill::filesystem::detail

#endif
