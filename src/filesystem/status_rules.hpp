// The classification rules shared by the queries, the changes and the
// iterators, and the small tools they all use on the platform layer.
#ifndef QUILL_SRC_FILESYSTEM_STATUS_RULES_HPP
#define QUILL_SRC_FILESYSTEM_STATUS_RULES_HPP

#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/file_status.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

#include <cstdint>
#include <ctime>

namespace quill::filesystem::detail {

inline platform const& os() noexcept {
    return current_platform();
}

// Closes a platform handle on every way out of a scope.
class handle_guard {
public:
    handle_guard() = default;
    handle_guard(handle_guard const&) = delete;
    handle_guard& operator=(handle_guard const&) = delete;
    ~handle_guard() {
        if (handle)
            os().close_handle(handle);
    }

    native_handle handle = nullptr;
};

// Opens a file or a directory for reading its information, following links.
inline call_result open_for_query(path const& p, handle_guard& guard) noexcept {
    return os().create_file(p.c_str(), 0, file_flags::share_all, file_flags::open_existing,
                            file_flags::backup_semantics, guard.handle);
}

inline void report(error_number e, system::error_code* ec, char const* message) {
    report_error(system_error_code(e), ec, message);
}
inline void report(error_number e, system::error_code* ec, char const* message, path const& p) {
    report_error(system_error_code(e), ec, message, p);
}
inline void report(error_number e, system::error_code* ec, char const* message, path const& p1,
                   path const& p2) {
    report_error(system_error_code(e), ec, message, p1, p2);
}
inline void report(std::errc e, system::error_code* ec, char const* message, path const& p) {
    report_error(system::make_error_code(e), ec, message, p);
}

// The errors that mean nothing exists at a path.
bool is_not_found_error(error_number e) noexcept;

// 0444 or 0666 by the read-only attribute, plus 0111 for program extensions.
perms make_permissions(path const& p, std::uint32_t attributes) noexcept;

// Whether a reparse point is a symbolic link or a mount point.
bool is_reparse_point_a_symlink(path const& p) noexcept;

// The status of a path whose attribute query or open failed with `e`.
file_status status_failure(path const& p, error_number e, system::error_code* ec);

// FILETIME values and seconds since 1970.
inline constexpr std::int64_t filetime_epoch_offset = 116444736000000000LL;
inline constexpr std::int64_t filetime_per_second = 10000000LL;
inline constexpr std::time_t error_time = INT64_MIN;

constexpr std::time_t to_seconds(std::uint64_t filetime) noexcept {
    return (static_cast<std::int64_t>(filetime) - filetime_epoch_offset) / filetime_per_second;
}
// False when the time has no FILETIME.
constexpr bool to_filetime(std::time_t seconds, std::uint64_t& filetime) noexcept {
    constexpr std::int64_t low = -filetime_epoch_offset / filetime_per_second;
    constexpr std::int64_t high = (INT64_MAX - filetime_epoch_offset) / filetime_per_second;
    if (seconds < low || seconds > high)
        return false;
    filetime = static_cast<std::uint64_t>(seconds * filetime_per_second + filetime_epoch_offset);
    return true;
}

} // namespace quill::filesystem::detail

#endif
