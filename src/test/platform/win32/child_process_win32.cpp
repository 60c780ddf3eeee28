// Children started with CreateProcessW from this module's file, with this
// process's own command line. Every handle this side makes is created
// non-inheritable; a spawn makes just its child's handles inheritable for the
// CreateProcessW call, under one lock for the process, so that children
// started at once from several threads never get each other's channel (a
// channel's end of file would then wait for the wrong child).
#include "test/isolation/child_process.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quill::unit_test::isolation {

namespace {

// What kill() ends a child with: the status of a console program ended by
// Ctrl+C, so that a killed child reads as ended from outside and never as a
// plain exit code a program could have chosen itself.
constexpr DWORD killed_code = 0xC000013Au;

[[noreturn]] void fail(DWORD error, char const* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

[[noreturn]] void fail_last(char const* what) {
    fail(GetLastError(), what);
}

struct owned_handle {
    HANDLE h = nullptr;
    owned_handle() = default;
    explicit owned_handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    owned_handle(owned_handle const&) = delete;
    owned_handle& operator=(owned_handle const&) = delete;
    ~owned_handle() { reset(); }
    void reset() noexcept {
        if (h != nullptr)
            CloseHandle(h);
        h = nullptr;
    }
    HANDLE release() noexcept {
        HANDLE const r = h;
        h = nullptr;
        return r;
    }
};

std::wstring widened(std::string const& text) {
    if (text.empty())
        return std::wstring();
    int const n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        fail_last("cannot convert an environment change to UTF-16");
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD const n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            fail_last("cannot find this program's file");
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The name of an entry "name=value"; the hidden ones of the drives' current
// directories ("=C:=C:\dir") start with '='.
std::wstring_view name_of(std::wstring_view entry) {
    std::size_t const equal = entry.find(L'=', 1);
    return entry.substr(0, equal == std::wstring_view::npos ? entry.size() : equal);
}

int compare_names(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE);
}

// This process's environment with the changes, sorted by name as Windows
// keeps an environment block (case-insensitively).
std::wstring environment_block(std::vector<environment_change> const& changes,
                               std::wstring const& channel_name,
                               std::wstring const& channel_value) {
    std::vector<std::wstring> entries;
    if (wchar_t* const block = GetEnvironmentStringsW()) {
        for (wchar_t const* p = block; *p != L'\0'; p += std::wcslen(p) + 1)
            entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> wanted;
    for (environment_change const& c : changes)
        wanted.emplace_back(widened(c.name),
                            c.value ? std::optional(widened(*c.value)) : std::nullopt);
    wanted.emplace_back(channel_name, channel_value);
    for (auto const& [name, value] : wanted) {
        std::erase_if(entries, [&](std::wstring const& e) {
            return compare_names(name_of(e), name) == CSTR_EQUAL;
        });
        if (value)
            entries.push_back(name + L"=" + *value);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](std::wstring const& a, std::wstring const& b) {
                         return compare_names(name_of(a), name_of(b)) == CSTR_LESS_THAN;
                     });
    std::wstring result;
    for (std::wstring const& e : entries) {
        result += e;
        result += L'\0';
    }
    if (entries.empty())
        result += L'\0';
    result += L'\0';
    return result;
}

// Held while some of this process's handles are inheritable for a spawn.
std::mutex& spawn_mutex() {
    static std::mutex m;
    return m;
}

void set_inheritable(HANDLE h, bool inheritable) {
    if (!SetHandleInformation(h, HANDLE_FLAG_INHERIT, inheritable ? HANDLE_FLAG_INHERIT : 0))
        fail_last("cannot hand a handle to a child");
}

std::atomic<unsigned> capture_count{0};

} // namespace

// ---- capture_file -------------------------------------------------------------

// The child writes through `write`, whose file pointer it shares; this side
// reads through its own handle on the same file.
struct capture_file::native {
    HANDLE write = nullptr;
    HANDLE read = nullptr;
};

capture_file::capture_file() : m_native(std::make_unique<native>()) {
    wchar_t dir[MAX_PATH + 1];
    DWORD const n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH)
        fail_last("cannot find the temporary directory");
    DWORD constexpr share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (int attempt = 0;; ++attempt) {
        std::wstring const path =
            std::wstring(dir) + L"quill-capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++capture_count) + L"-" + std::to_wstring(GetTickCount64()) + L".tmp";
        owned_handle write(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                       nullptr));
        if (write.h == nullptr) {
            DWORD const error = GetLastError();
            if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100)
                continue;
            fail(error, "cannot create a capture file");
        }
        owned_handle read(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (read.h == nullptr)
            fail_last("cannot open a capture file for reading");
        m_native->write = write.release();
        m_native->read = read.release();
        return;
    }
}

capture_file::~capture_file() {
    CloseHandle(m_native->read);
    CloseHandle(m_native->write);
}

std::uint64_t capture_file::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_native->read, &size))
        fail_last("cannot read the size of a capture file");
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::string capture_file::read(std::uint64_t from, std::uint64_t to) const {
    std::uint64_t const end = std::min(to, size());
    std::string bytes;
    if (from >= end)
        return bytes;
    bytes.resize(static_cast<std::size_t>(end - from));
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::uint64_t const at = from + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(m_native->read, bytes.data() + done, want, &got, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail_last("cannot read a capture file");
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// ---- child_process ------------------------------------------------------------

struct child_process::native {
    HANDLE process = nullptr;
    HANDLE channel = nullptr;
    std::mutex mutex;
    bool ended = false;
    exit_status status;
};

child_process::child_process(std::vector<environment_change> const& changes, capture_file& out,
                             capture_file& err, char const* channel_variable)
    : m_native(std::make_unique<native>()) {
    if (channel_variable == nullptr || *channel_variable == '\0')
        fail(ERROR_INVALID_PARAMETER, "a child's channel needs a variable to be named in");
    std::wstring const program = module_path();
    std::wstring command_line = GetCommandLineW();

    HANDLE reading_end = nullptr, writing_end = nullptr;
    if (!CreatePipe(&reading_end, &writing_end, nullptr, 0))
        fail_last("cannot create a child's channel");
    owned_handle reading(reading_end);
    owned_handle writing(writing_end);
    owned_handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (nul.h == nullptr)
        fail_last("cannot open the null device");

    std::wstring environment =
        environment_block(changes, widened(channel_variable),
                          std::to_wstring(reinterpret_cast<std::uintptr_t>(writing.h)));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.h;
    startup.hStdOutput = out.handle().write;
    startup.hStdError = err.handle().write;
    PROCESS_INFORMATION started{};
    HANDLE const handed[] = {nul.h, out.handle().write, err.handle().write, writing.h};
    {
        std::lock_guard<std::mutex> lock(spawn_mutex());
        struct restore {
            HANDLE const* handles;
            std::size_t count = 0;
            ~restore() {
                for (std::size_t i = 0; i < count; ++i)
                    SetHandleInformation(handles[i], HANDLE_FLAG_INHERIT, 0);
            }
        } inheritable{handed};
        for (HANDLE h : handed) {
            set_inheritable(h, true);
            ++inheritable.count;
        }
        if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                            nullptr, &startup, &started))
            fail_last("cannot start a child process");
    }
    CloseHandle(started.hThread);
    m_native->process = started.hProcess;
    // Only the child holds the writing end now: its end of file is the
    // child's end (and that of everything it handed the end to).
    writing.reset();
    m_native->channel = reading.release();
}

child_process::~child_process() {
    kill();
    try {
        wait();
    } catch (...) {
    }
    CloseHandle(m_native->channel);
    CloseHandle(m_native->process);
}

std::size_t child_process::read_channel(void* buffer, std::size_t size) {
    DWORD const want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (want == 0)
        return 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(m_native->channel, buffer, want, &got, nullptr)) {
            DWORD const error = GetLastError();
            if (error == ERROR_BROKEN_PIPE)
                return 0;
            fail(error, "cannot read a child's channel");
        }
        // A write of no bytes reads as no bytes: not the end.
        if (got != 0)
            return got;
    }
}

namespace {

// The codes a process ends with when an exception ended it: the error
// statuses of the system, and the debugging ones.
bool is_exception_code(DWORD code) noexcept {
    return (code & 0xF0000000u) == 0xC0000000u || code == 0x80000002u || code == 0x80000003u ||
           code == 0x80000004u;
}

} // namespace

exit_status child_process::wait() {
    native& n = *m_native;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        if (n.ended)
            return n.status;
    }
    if (WaitForSingleObject(n.process, INFINITE) != WAIT_OBJECT_0)
        fail_last("cannot wait for a child process");
    std::lock_guard<std::mutex> lock(n.mutex);
    if (n.ended)
        return n.status;
    DWORD code = 0;
    if (!GetExitCodeProcess(n.process, &code))
        fail_last("cannot read a child's exit code");
    n.ended = true;
    n.status = {is_exception_code(code) ? exit_status::exception : exit_status::exited, code};
    return n.status;
}

void child_process::kill() noexcept {
    native& n = *m_native;
    std::lock_guard<std::mutex> lock(n.mutex);
    // The handle keeps the process object, so this never reaches another
    // process; on one that ended already it fails harmlessly.
    if (!n.ended)
        TerminateProcess(n.process, killed_code);
}

// ---- in the child -------------------------------------------------------------

channel_writer channel_writer::from_environment(char const* variable) noexcept {
    channel_writer writer;
    char const* const text = variable ? std::getenv(variable) : nullptr;
    if (text == nullptr || *text < '0' || *text > '9')
        return writer;
    std::uintptr_t value = 0;
    for (char const* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > (UINTPTR_MAX - 9) / 10)
            return writer;
        value = value * 10 + static_cast<std::uintptr_t>(*p - '0');
    }
    HANDLE const h = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (h == nullptr || !GetHandleInformation(h, &flags) || GetFileType(h) != FILE_TYPE_PIPE)
        return writer;
    // The child's own children do not get it: their channel is the child's.
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    writer.m_handle = static_cast<std::intptr_t>(value);
    return writer;
}

bool channel_writer::write(void const* data, std::size_t size) const noexcept {
    if (!valid())
        return false;
    HANDLE const h = reinterpret_cast<HANDLE>(m_handle);
    char const* p = static_cast<char const*>(data);
    while (size > 0) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

namespace {

std::uint64_t offset_of(DWORD which) noexcept {
    HANDLE const h = GetStdHandle(which);
    LARGE_INTEGER const zero{};
    LARGE_INTEGER at{};
    if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK ||
        !SetFilePointerEx(h, zero, &at, FILE_CURRENT))
        return 0;
    return static_cast<std::uint64_t>(at.QuadPart);
}

} // namespace

std::uint64_t standard_output_offset() noexcept {
    return offset_of(STD_OUTPUT_HANDLE);
}
std::uint64_t standard_error_offset() noexcept {
    return offset_of(STD_ERROR_HANDLE);
}

} // namespace quill::unit_test::isolation
