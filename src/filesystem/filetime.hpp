// FILETIME values (100-nanosecond units since 1601) and seconds since 1970.
#ifndef QUILL_SRC_FILESYSTEM_FILETIME_HPP
#define QUILL_SRC_FILESYSTEM_FILETIME_HPP

#include <cstdint>
#include <ctime>

namespace quill::filesystem::detail {

inline constexpr std::int64_t filetime_epoch_offset = 116444736000000000LL;
inline constexpr std::int64_t filetime_per_second = 10000000LL;
// The time a failed query returns.
inline constexpr std::time_t error_time = INT64_MIN;

constexpr std::time_t to_seconds(std::uint64_t filetime) noexcept {
    return (static_cast<std::int64_t>(filetime) - filetime_epoch_offset) / filetime_per_second;
}
// False when the time has no FILETIME that can be set: 0 (1601-01-01) is the
// value SetFileTime takes as "leave the time unchanged".
constexpr bool to_filetime(std::time_t seconds, std::uint64_t& filetime) noexcept {
    constexpr std::int64_t low = -filetime_epoch_offset / filetime_per_second;
    constexpr std::int64_t high = (INT64_MAX - filetime_epoch_offset) / filetime_per_second;
    if (seconds <= low || seconds > high)
        return false;
    filetime = static_cast<std::uint64_t>(seconds * filetime_per_second + filetime_epoch_offset);
    return true;
}

} // namespace quill::filesystem::detail

#endif
