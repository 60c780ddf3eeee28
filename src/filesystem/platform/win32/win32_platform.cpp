// The platform layer on the Windows wide-character file interface.
#include "filesystem/platform/platform.hpp"

#include <windows.h>

#include <bcrypt.h>
#include <winioctl.h>

#include <climits>
#include <memory>

namespace quill::filesystem::detail {

namespace {

using create_hard_link_fn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPSECURITY_ATTRIBUTES);
using create_symbolic_link_fn = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);

// Fn must match the real signature and calling convention of the export, since the cast cannot
// check it. The result is null when the export does not exist, so callers test it before the call.
template <class Fn>
Fn kernel32_entry(char const* name) noexcept {
    // kernel32 is already loaded in a Win32 process, and GetModuleHandleW adds no reference, so
    // there is nothing to release afterwards.
    HMODULE const kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC const proc = kernel ? GetProcAddress(kernel, name) : nullptr;
    // Through the generic function pointer type, which converts without warnings.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// Looked up once, when the library is loaded.
create_hard_link_fn const create_hard_link_w =
    kernel32_entry<create_hard_link_fn>("CreateHardLinkW");
create_symbolic_link_fn const create_symbolic_link_w =
    kernel32_entry<create_symbolic_link_fn>("CreateSymbolicLinkW");

// Must run directly after the failing call: the error number is kept per thread, and another
// Windows call in between may overwrite it.
call_result last_error() noexcept {
    return call_result::failure(GetLastError());
}

// The argument is evaluated first, so in result_of(SomeCall()) the error is read right after the
// call, and only when it failed.
call_result result_of(BOOL ok) noexcept {
    return ok ? call_result::success() : last_error();
}

std::uint64_t to_u64(FILETIME const& t) noexcept {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 0x100000002.
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// The inverse of to_u64(): the cast keeps the lower 32 bits, so 0x100000002 splits into low 2 and
// high 1.
FILETIME to_filetime(std::uint64_t t) noexcept {
    FILETIME f;
    f.dwLowDateTime = static_cast<DWORD>(t);
    f.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return f;
}

// Saturates instead of truncating: a plain cast would turn a buffer size of 0x100000000 into 0,
// while this gives 0xFFFFFFFF, which still does not exceed the real buffer.
DWORD clamp_dword(std::size_t n) noexcept {
    return n > MAXDWORD ? MAXDWORD : static_cast<DWORD>(n);
}

// Shared by find_first_file() and find_next_file(), so that both fill an entry the same way.
void copy_find_data(WIN32_FIND_DATAW const& from, find_data& to) noexcept {
    to.attributes = from.dwFileAttributes;
    to.creation_time = to_u64(from.ftCreationTime);
    to.last_access_time = to_u64(from.ftLastAccessTime);
    to.last_write_time = to_u64(from.ftLastWriteTime);
    to.size_high = from.nFileSizeHigh;
    to.size_low = from.nFileSizeLow;
    // Windows stores the reparse tag in this reserved field when the entry has the reparse point
    // attribute.
    to.reparse_tag = from.dwReserved0;
    // The loop below copies a fixed count from one array to the other; a difference in size would
    // overrun one of them or cut names off, so it stops the build.
    static_assert(sizeof(from.cFileName) / sizeof(from.cFileName[0]) == find_data::name_capacity);
    for (std::size_t i = 0; i < find_data::name_capacity; ++i)
        to.name[i] = from.cFileName[i];
}

// Owns a block that the system allocated with LocalAlloc, which has to go back through LocalFree
// and not delete. Do not copy a guard: both copies would free the same block.
struct local_free_guard {
    HLOCAL m_memory;
    ~local_free_guard() {
        if (m_memory)
            LocalFree(m_memory);
    }
};

// Translates between the interface's types and those of Windows. It has no data members, so a
// single const instance can serve all callers. Paths go to the system as given, and any prefix or
// normalisation is up to the caller. Output structures are filled only after the system call
// succeeded, so a failure leaves the caller's data as it was.
class win32_platform final : public platform {
public:
    bool file_apis_are_ansi() const noexcept override { return AreFileApisANSI() != FALSE; }

    std::size_t multi_byte_to_wide(code_page cp, char const* from, std::size_t size, wchar_t* to,
                                   std::size_t room) const noexcept override {
        // The Windows function takes int counts; a larger value would turn negative in the cast,
        // and -1 would even mean a null-terminated input.
        if (size > INT_MAX || room > INT_MAX)
            return 0;
        // The code_page values equal CP_ACP and CP_OEMCP, so the cast is the whole mapping. With
        // an explicit size no terminator is looked for or added, and an empty input gives 0, just
        // as a failure does.
        int const n = MultiByteToWideChar(static_cast<UINT>(cp), MB_PRECOMPOSED, from,
                                          static_cast<int>(size), to, static_cast<int>(room));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    std::size_t wide_to_multi_byte(code_page cp, wchar_t const* from, std::size_t size, char* to,
                                   std::size_t room) const noexcept override {
        if (size > INT_MAX || room > INT_MAX)
            return 0;
        // WC_NO_BEST_FIT_CHARS keeps the system from replacing a character with one that merely
        // looks similar, which could make a file name refer to another file.
        int const n = WideCharToMultiByte(static_cast<UINT>(cp), WC_NO_BEST_FIT_CHARS, from,
                                          static_cast<int>(size), to, static_cast<int>(room),
                                          nullptr, nullptr);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    // Fetches the text as wide characters, measures its narrow form, converts it and only then
    // appends, so a failure at any step leaves `text` unchanged.
    call_result system_message(error_number ev, std::string& text) const override {
        wchar_t* buffer = nullptr;
        // With ALLOCATE_BUFFER the function stores a pointer to its own block, hence the address
        // of `buffer` behind the cast. IGNORE_INSERTS leaves placeholders such as %1 in the text;
        // without it the system would look for arguments that are not passed.
        DWORD const n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, ev, LANG_USER_DEFAULT,
                                       reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        // In the failure returns below, last_error() is evaluated before this destructor runs, so
        // LocalFree cannot disturb the error number. The guard also frees the block when an
        // allocation throws.
        local_free_guard const guard{buffer};
        if (n == 0)
            return last_error();
        // An output size of 0 only asks for the length. The input length -1 means up to and
        // including the terminator, so "ab" gives 3 and the append below takes 2.
        int const size = WideCharToMultiByte(CP_ACP, 0, buffer, -1, nullptr, 0, nullptr, nullptr);
        if (size == 0)
            return last_error();
        std::unique_ptr<char[]> narrow(new char[static_cast<std::size_t>(size)]);
        if (WideCharToMultiByte(CP_ACP, 0, buffer, -1, narrow.get(), size, nullptr, nullptr) == 0)
            return last_error();
        // The count includes the terminator.
        text.append(narrow.get(), static_cast<std::size_t>(size - 1));
        return call_result::success();
    }

    // Writes straight into the caller's buffer and allocates nothing, which lets it be noexcept,
    // unlike the string overload. The length returned leaves out the terminator.
    std::size_t system_message(error_number ev, char* buffer,
                               std::size_t size) const noexcept override {
        return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              ev, LANG_USER_DEFAULT, buffer, clamp_dword(size), nullptr);
    }

    call_result get_file_attributes(wchar_t const* p,
                                    std::uint32_t& attributes) const noexcept override {
        // The output is assigned even on failure and then holds 0xFFFFFFFF, equal to
        // file_flags::invalid_attributes.
        attributes = GetFileAttributesW(p);
        return attributes == INVALID_FILE_ATTRIBUTES ? last_error() : call_result::success();
    }

    call_result get_file_attributes_ex(wchar_t const* p,
                                       file_attribute_data& data) const noexcept override {
        WIN32_FILE_ATTRIBUTE_DATA raw;
        if (!GetFileAttributesExW(p, GetFileExInfoStandard, &raw))
            return last_error();
        data.attributes = raw.dwFileAttributes;
        data.creation_time = to_u64(raw.ftCreationTime);
        data.last_access_time = to_u64(raw.ftLastAccessTime);
        data.last_write_time = to_u64(raw.ftLastWriteTime);
        // The size stays in two halves: high 1 and low 0 mean 4 GiB, so a caller has to combine
        // both.
        data.size_high = raw.nFileSizeHigh;
        data.size_low = raw.nFileSizeLow;
        return call_result::success();
    }

    call_result set_file_attributes(wchar_t const* p,
                                    std::uint32_t attributes) const noexcept override {
        return result_of(SetFileAttributesW(p, attributes));
    }

    // Access, share, disposition and flags reach Windows unchanged, which works because file_flags
    // uses the Windows values. Opening a directory needs backup_semantics among the flags. The
    // caller owns the handle and releases it with close_handle().
    call_result create_file(wchar_t const* p, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t flags,
                            native_handle& handle) const noexcept override {
        HANDLE const h = CreateFileW(p, access, share, nullptr, disposition, flags, nullptr);
        // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null. It is turned into null
        // here, so that the rest of the library has one value for no handle.
        if (h == INVALID_HANDLE_VALUE) {
            handle = nullptr;
            return last_error();
        }
        handle = h;
        return call_result::success();
    }

    // Accepts null, so cleanup code can call it whether or not create_file() succeeded.
    void close_handle(native_handle handle) const noexcept override {
        if (handle)
            CloseHandle(handle);
    }

    call_result get_file_information(native_handle handle,
                                     file_information& info) const noexcept override {
        BY_HANDLE_FILE_INFORMATION raw;
        if (!GetFileInformationByHandle(handle, &raw))
            return last_error();
        info.attributes = raw.dwFileAttributes;
        info.creation_time = to_u64(raw.ftCreationTime);
        info.last_access_time = to_u64(raw.ftLastAccessTime);
        info.last_write_time = to_u64(raw.ftLastWriteTime);
        info.volume_serial_number = raw.dwVolumeSerialNumber;
        info.size_high = raw.nFileSizeHigh;
        info.size_low = raw.nFileSizeLow;
        // The link count, volume serial number and file index come only from an open handle. Two
        // open handles whose serial number and index both match refer to the same file.
        info.number_of_links = raw.nNumberOfLinks;
        info.index_high = raw.nFileIndexHigh;
        info.index_low = raw.nFileIndexLow;
        return call_result::success();
    }

    // The handle has to be opened with open_reparse_point; otherwise the system follows the link
    // and the handle refers to its target.
    call_result get_reparse_point(native_handle handle, void* buffer, std::size_t size,
                                  std::size_t& returned) const noexcept override {
        DWORD count = 0;
        BOOL const ok = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer,
                                        clamp_dword(size), &count, nullptr);
        // Stored before the result is checked, so `returned` is set on failure too. The assignment
        // makes no system call, so result_of() still reads the right error.
        returned = count;
        return result_of(ok);
    }

    call_result get_file_time(native_handle handle, std::uint64_t* creation,
                              std::uint64_t* last_access,
                              std::uint64_t* last_write) const noexcept override {
        // Left uninitialised on purpose: each is passed to the system and read back only when the
        // caller asked for that time.
        FILETIME c, a, w;
        if (!GetFileTime(handle, creation ? &c : nullptr, last_access ? &a : nullptr,
                         last_write ? &w : nullptr))
            return last_error();
        if (creation)
            *creation = to_u64(c);
        if (last_access)
            *last_access = to_u64(a);
        if (last_write)
            *last_write = to_u64(w);
        return call_result::success();
    }

    // A time whose pointer is null is neither converted nor passed on. With only last_write given,
    // the system receives null, null and &w and changes just the write time.
    call_result set_file_time(native_handle handle, std::uint64_t const* creation,
                              std::uint64_t const* last_access,
                              std::uint64_t const* last_write) const noexcept override {
        FILETIME c, a, w;
        if (creation)
            c = to_filetime(*creation);
        if (last_access)
            a = to_filetime(*last_access);
        if (last_write)
            w = to_filetime(*last_write);
        return result_of(SetFileTime(handle, creation ? &c : nullptr, last_access ? &a : nullptr,
                                     last_write ? &w : nullptr));
    }

    call_result set_file_pointer(native_handle handle,
                                 std::int64_t offset) const noexcept override {
        LARGE_INTEGER distance;
        distance.QuadPart = offset;
        // Measured from the start of the file, so earlier moves do not matter. A negative offset
        // fails.
        return result_of(SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN));
    }

    // Cuts or extends the file at the current file pointer, so set_file_pointer() must come first.
    // The handle needs write access.
    call_result set_end_of_file(native_handle handle) const noexcept override {
        return result_of(SetEndOfFile(handle));
    }

    // Success already delivers the first entry: the caller must use `data` before it asks
    // find_next_file() for the next. The handle belongs to find_close(); CloseHandle does not
    // accept search handles.
    call_result find_first_file(wchar_t const* pattern, find_data& data,
                                native_handle& handle) const noexcept override {
        WIN32_FIND_DATAW raw;
        HANDLE const h = FindFirstFileW(pattern, &raw);
        if (h == INVALID_HANDLE_VALUE) {
            handle = nullptr;
            return last_error();
        }
        handle = h;
        copy_find_data(raw, data);
        return call_result::success();
    }

    call_result find_next_file(native_handle handle, find_data& data) const noexcept override {
        WIN32_FIND_DATAW raw;
        // The end of the listing arrives here as a failure too, so the caller tells it from a real
        // error by comparing the number with errors::no_more_files.
        if (!FindNextFileW(handle, &raw))
            return last_error();
        copy_find_data(raw, data);
        return call_result::success();
    }

    void find_close(native_handle handle) const noexcept override {
        if (handle)
            FindClose(handle);
    }

    // With fail_if_exists false an existing target is overwritten.
    call_result copy_file(wchar_t const* from, wchar_t const* to,
                          bool fail_if_exists) const noexcept override {
        return result_of(CopyFileW(from, to, fail_if_exists));
    }

    call_result create_directory(wchar_t const* p) const noexcept override {
        return result_of(CreateDirectoryW(p, nullptr));
    }

    call_result create_directory_ex(wchar_t const* template_directory,
                                    wchar_t const* p) const noexcept override {
        return result_of(CreateDirectoryExW(template_directory, p, nullptr));
    }

    // The flags are the Windows bits: move_replace_existing lets the move overwrite a target file,
    // and move_copy_allowed permits a copy and delete when the target is on another volume.
    call_result move_file_ex(wchar_t const* from, wchar_t const* to,
                             std::uint32_t flags) const noexcept override {
        return result_of(MoveFileExW(from, to, flags));
    }

    // Given a symbolic link to a file, this deletes the link and not its target. Links to
    // directories are removed with remove_directory().
    call_result delete_file(wchar_t const* p) const noexcept override {
        return result_of(DeleteFileW(p));
    }

    // The directory must be empty; nothing here removes its contents first.
    call_result remove_directory(wchar_t const* p) const noexcept override {
        return result_of(RemoveDirectoryW(p));
    }

    call_result create_hard_link(wchar_t const* new_link,
                                 wchar_t const* existing) const noexcept override {
        // Without the export, the answer is the same not_supported failure that the base class
        // gives.
        if (!create_hard_link_w)
            return call_result::failure(errors::not_supported);
        return result_of(create_hard_link_w(new_link, existing, nullptr));
    }

    // The flags must include symbolic_link_directory when the target is a directory, since Windows
    // records the kind of link when it is created.
    call_result create_symbolic_link(wchar_t const* new_link, wchar_t const* target,
                                     std::uint32_t flags) const noexcept override {
        if (!create_symbolic_link_w)
            return call_result::failure(errors::not_supported);
        return create_symbolic_link_w(new_link, target, flags) ? call_result::success()
                                                               : last_error();
    }

    // A buffer that is too small still counts as success, so the caller must compare `length` with
    // `size`. For a directory of 6 characters, size 7 yields length 6 and the text is there; size
    // 4 yields length 7, and the call has to be repeated with at least that much room.
    call_result get_current_directory(wchar_t* buffer, std::size_t size,
                                      std::size_t& length) const noexcept override {
        DWORD const n = GetCurrentDirectoryW(clamp_dword(size), buffer);
        length = n;
        return n == 0 ? last_error() : call_result::success();
    }

    call_result set_current_directory(wchar_t const* p) const noexcept override {
        return result_of(SetCurrentDirectoryW(p));
    }

    call_result get_full_path_name(wchar_t const* p, wchar_t* buffer, std::size_t size,
                                   std::size_t& length) const noexcept override {
        // Receives a pointer to the last path component inside `buffer`; it is not used. The
        // conversion works on the text alone, so the path need not exist.
        wchar_t* file_part = nullptr;
        DWORD const n = GetFullPathNameW(p, clamp_dword(size), buffer, &file_part);
        length = n;
        return n == 0 ? last_error() : call_result::success();
    }

    call_result get_windows_directory(wchar_t* buffer, std::size_t size,
                                      std::size_t& length) const noexcept override {
        UINT const n = GetWindowsDirectoryW(buffer, clamp_dword(size));
        length = n;
        return n == 0 ? last_error() : call_result::success();
    }

    call_result get_environment_variable(wchar_t const* name, wchar_t* buffer, std::size_t size,
                                         std::size_t& length) const noexcept override {
        // A variable that does not exist returns 0 and ends up as a failure with the system's
        // error number.
        DWORD const n = GetEnvironmentVariableW(name, buffer, clamp_dword(size));
        length = n;
        return n == 0 ? last_error() : call_result::success();
    }

    call_result get_disk_free_space(wchar_t const* p, disk_space& space) const noexcept override {
        ULARGE_INTEGER avail, total, free;
        if (!GetDiskFreeSpaceExW(p, &avail, &total, &free))
            return last_error();
        // This figure takes the user's disk quota into account, so it can be smaller than
        // total_free.
        space.free_to_caller = avail.QuadPart;
        space.total = total.QuadPart;
        space.total_free = free.QuadPart;
        return call_result::success();
    }

    std::int32_t random_bytes(void* buffer, std::size_t size) const noexcept override {
        // ULONG has 32 bits on Windows; in a 64-bit build the cast below would otherwise shorten
        // the request and leave the rest of the buffer unfilled.
        if (size > ULONG_MAX)
            return static_cast<std::int32_t>(0xC000000Du); // STATUS_INVALID_PARAMETER
        BCRYPT_ALG_HANDLE provider = nullptr;
        NTSTATUS status = BCryptOpenAlgorithmProvider(&provider, BCRYPT_RNG_ALGORITHM, nullptr, 0);
        if (status < 0)
            return status;
        status =
            BCryptGenRandom(provider, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size), 0);
        // The provider is closed even when generation failed, so its handle does not leak. The
        // generator's failure takes precedence; the result of closing is returned only when
        // generation succeeded.
        NTSTATUS const closed = BCryptCloseAlgorithmProvider(provider, 0);
        return status < 0 ? status : closed;
    }
};

} // namespace

// The instance is created on the first call, and C++ makes that initialisation thread-safe. Its
// address never changes, so replace_platform() can return it as the previous platform.
platform const& native_platform() noexcept {
    static win32_platform const instance;
    return instance;
}

} // namespace quill::filesystem::detail
