// The operations on the file system: queries, changes and path resolution.
//
// Every operation comes in two forms: one throws filesystem_error on failure,
// the other stores the error into a quill::system::error_code and returns the
// operation's error result. Both call the compiled detail functions, which
// take the error code as a final pointer (null: throw).
#ifndef QUILL_FILESYSTEM_OPERATIONS_HPP
#define QUILL_FILESYSTEM_OPERATIONS_HPP

#include <quill/detail/config.hpp>
#include <quill/filesystem/file_status.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

#include <cstdint>
#include <ctime>

namespace quill::filesystem {

// What copy and copy_file do; combine with | and &.
enum class copy_options : std::uint32_t {
    none = 0,                   // fail on an existing destination file
    skip_existing = 0x1,        // leave an existing destination file alone
    overwrite_existing = 0x2,   // replace an existing destination file
    update_existing = 0x4,      // replace it only when older than the source
    recursive = 0x100,          // copy a directory's subdirectories too
    copy_symlinks = 0x200,      // copy links as links
    skip_symlinks = 0x400,      // leave links out
    directories_only = 0x800,   // copy the directory structure, not the files
    create_symlinks = 0x1000,   // make links to the sources instead of copies
    create_hard_links = 0x2000, // make hard links to the sources instead of copies
    recursing = 0x4000          // set by copy() on the calls it makes for directory entries
};

QUILL_FILESYSTEM_BITMASK_OPERATORS(copy_options)

// The sizes of a volume, in bytes.
struct space_info {
    std::uintmax_t capacity;  // all of it
    std::uintmax_t free;      // not in use
    std::uintmax_t available; // free to the calling user
};

static_assert(sizeof(std::time_t) == 8, "times are signed 64-bit second counts");

namespace detail {

using system::error_code;

// Queries.
QUILL_FILESYSTEM_DECL file_status status(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL file_status symlink_status(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL path read_symlink(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL std::uintmax_t file_size(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL std::uintmax_t hard_link_count(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL bool equivalent(path const& p1, path const& p2, error_code* ec);
QUILL_FILESYSTEM_DECL bool is_empty(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL std::time_t creation_time(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL std::time_t last_write_time(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL space_info space(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL path current_path(error_code* ec);
QUILL_FILESYSTEM_DECL path initial_path(error_code* ec);
QUILL_FILESYSTEM_DECL bool possible_large_file_size_support() noexcept;

// Changes.
QUILL_FILESYSTEM_DECL void copy(path const& from, path const& to, copy_options options,
                                error_code* ec);
QUILL_FILESYSTEM_DECL bool copy_file(path const& from, path const& to, copy_options options,
                                     error_code* ec);
QUILL_FILESYSTEM_DECL void copy_directory(path const& from, path const& to, error_code* ec);
QUILL_FILESYSTEM_DECL void copy_symlink(path const& existing, path const& new_symlink,
                                        error_code* ec);
QUILL_FILESYSTEM_DECL bool create_directory(path const& p, path const* existing, error_code* ec);
QUILL_FILESYSTEM_DECL bool create_directories(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL void create_directory_symlink(path const& to, path const& new_symlink,
                                                    error_code* ec);
QUILL_FILESYSTEM_DECL void create_symlink(path const& to, path const& new_symlink, error_code* ec);
QUILL_FILESYSTEM_DECL void create_hard_link(path const& to, path const& new_hard_link,
                                            error_code* ec);
QUILL_FILESYSTEM_DECL bool remove(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL std::uintmax_t remove_all(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL void rename(path const& from, path const& to, error_code* ec);
QUILL_FILESYSTEM_DECL void resize_file(path const& p, std::uintmax_t size, error_code* ec);
QUILL_FILESYSTEM_DECL void permissions(path const& p, perms prms, error_code* ec);
QUILL_FILESYSTEM_DECL void permissions(path const& p, perms prms, perm_options opts,
                                       error_code* ec);
QUILL_FILESYSTEM_DECL void last_write_time(path const& p, std::time_t seconds, error_code* ec);
QUILL_FILESYSTEM_DECL void current_path(path const& p, error_code* ec);

// Path resolution.
QUILL_FILESYSTEM_DECL path absolute(path const& p, path const& base, error_code* ec);
QUILL_FILESYSTEM_DECL path canonical(path const& p, path const& base, error_code* ec);
QUILL_FILESYSTEM_DECL path weakly_canonical(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL path relative(path const& p, path const& base, error_code* ec);
QUILL_FILESYSTEM_DECL path proximate(path const& p, path const& base, error_code* ec);
QUILL_FILESYSTEM_DECL path system_complete(path const& p, error_code* ec);
QUILL_FILESYSTEM_DECL path temp_directory_path(error_code* ec);
QUILL_FILESYSTEM_DECL path unique_path(path const& model, error_code* ec);

} // namespace detail

using system::error_code;

// Status and the predicates on paths. The error-code forms of the predicates
// treat a missing path as an answer (false), not as an error.

// The type and permissions of the file `p` names, following symbolic links; a
// missing file is file_type::file_not_found, not an error.
inline file_status status(path const& p) {
    return detail::status(p, nullptr);
}
inline file_status status(path const& p, error_code& ec) noexcept {
    return detail::status(p, &ec);
}
// The same without following a symbolic link at `p`.
inline file_status symlink_status(path const& p) {
    return detail::symlink_status(p, nullptr);
}
inline file_status symlink_status(path const& p, error_code& ec) noexcept {
    return detail::symlink_status(p, &ec);
}

namespace detail {
// A status whose type is known answers a predicate without an error.
inline file_status status_for_predicate(file_status s, error_code& ec) noexcept {
    if (status_known(s))
        ec.clear();
    return s;
}
} // namespace detail

// Whether the status of `p` could be determined.
inline bool status_known(path const& p) {
    return status_known(status(p));
}
// Whether `p` names an existing file of any kind.
inline bool exists(path const& p) {
    return exists(status(p));
}
inline bool exists(path const& p, error_code& ec) noexcept {
    return exists(detail::status_for_predicate(status(p, ec), ec));
}
// Whether `p` names a directory (after following links).
inline bool is_directory(path const& p) {
    return is_directory(status(p));
}
inline bool is_directory(path const& p, error_code& ec) noexcept {
    return is_directory(detail::status_for_predicate(status(p, ec), ec));
}
// Whether `p` names a regular file (after following links).
inline bool is_regular_file(path const& p) {
    return is_regular_file(status(p));
}
inline bool is_regular_file(path const& p, error_code& ec) noexcept {
    return is_regular_file(detail::status_for_predicate(status(p, ec), ec));
}
// Whether `p` itself is a symbolic link.
inline bool is_symlink(path const& p) {
    return is_symlink(symlink_status(p));
}
inline bool is_symlink(path const& p, error_code& ec) noexcept {
    return is_symlink(detail::status_for_predicate(symlink_status(p, ec), ec));
}
// Whether `p` names a block or character device, a pipe or a socket: never
// on this platform, but a missing or unreadable `p` reports as the others do.
inline bool is_block_file(path const& p) {
    return is_block_file(status(p));
}
inline bool is_block_file(path const& p, error_code& ec) noexcept {
    return is_block_file(detail::status_for_predicate(status(p, ec), ec));
}
inline bool is_character_file(path const& p) {
    return is_character_file(status(p));
}
inline bool is_character_file(path const& p, error_code& ec) noexcept {
    return is_character_file(detail::status_for_predicate(status(p, ec), ec));
}
inline bool is_fifo(path const& p) {
    return is_fifo(status(p));
}
inline bool is_fifo(path const& p, error_code& ec) noexcept {
    return is_fifo(detail::status_for_predicate(status(p, ec), ec));
}
inline bool is_socket(path const& p) {
    return is_socket(status(p));
}
inline bool is_socket(path const& p, error_code& ec) noexcept {
    return is_socket(detail::status_for_predicate(status(p, ec), ec));
}
// Whether `p` exists but is neither a directory, a regular file nor a link.
inline bool is_other(path const& p) {
    return is_other(status(p));
}
inline bool is_other(path const& p, error_code& ec) noexcept {
    return is_other(detail::status_for_predicate(status(p, ec), ec));
}
// Whether the directory `p` has no entries, or the file `p` has size 0.
inline bool is_empty(path const& p) {
    return detail::is_empty(p, nullptr);
}
inline bool is_empty(path const& p, error_code& ec) {
    return detail::is_empty(p, &ec);
}

// Queries.

// The target a symbolic link points to, as stored in the link.
inline path read_symlink(path const& p) {
    return detail::read_symlink(p, nullptr);
}
inline path read_symlink(path const& p, error_code& ec) {
    return detail::read_symlink(p, &ec);
}
// The size of the regular file `p` in bytes; static_cast<uintmax_t>(-1) on error.
inline std::uintmax_t file_size(path const& p) {
    return detail::file_size(p, nullptr);
}
inline std::uintmax_t file_size(path const& p, error_code& ec) noexcept {
    return detail::file_size(p, &ec);
}
// The number of hard links to the file.
inline std::uintmax_t hard_link_count(path const& p) {
    return detail::hard_link_count(p, nullptr);
}
inline std::uintmax_t hard_link_count(path const& p, error_code& ec) noexcept {
    return detail::hard_link_count(p, &ec);
}
// Whether `p1` and `p2` name the same file (same volume, file index, size and
// write time); false without an error when only one of them exists.
inline bool equivalent(path const& p1, path const& p2) {
    return detail::equivalent(p1, p2, nullptr);
}
inline bool equivalent(path const& p1, path const& p2, error_code& ec) noexcept {
    return detail::equivalent(p1, p2, &ec);
}
// When the file was created, in seconds since 1970.
inline std::time_t creation_time(path const& p) {
    return detail::creation_time(p, nullptr);
}
inline std::time_t creation_time(path const& p, error_code& ec) noexcept {
    return detail::creation_time(p, &ec);
}
// When the file was last written, in seconds since 1970.
inline std::time_t last_write_time(path const& p) {
    return detail::last_write_time(p, nullptr);
}
inline std::time_t last_write_time(path const& p, error_code& ec) noexcept {
    return detail::last_write_time(p, &ec);
}
// Capacity and free space of the volume holding `p`.
inline space_info space(path const& p) {
    return detail::space(p, nullptr);
}
inline space_info space(path const& p, error_code& ec) {
    return detail::space(p, &ec);
}
// The process's current directory.
inline path current_path() {
    return detail::current_path(nullptr);
}
inline path current_path(error_code& ec) {
    return detail::current_path(&ec);
}
// The current directory as it was at the first call (call it early).
inline path initial_path() {
    return detail::initial_path(nullptr);
}
inline path initial_path(error_code& ec) {
    return detail::initial_path(&ec);
}
// Always true: file sizes are 64-bit.
inline bool possible_large_file_size_support() noexcept {
    return detail::possible_large_file_size_support();
}

// Changes.

// Copies a file, a directory (its entries with copy_options::recursive) or a
// link, as the options say.
inline void copy(path const& from, path const& to) {
    detail::copy(from, to, copy_options::none, nullptr);
}
inline void copy(path const& from, path const& to, error_code& ec) {
    detail::copy(from, to, copy_options::none, &ec);
}
inline void copy(path const& from, path const& to, copy_options options) {
    detail::copy(from, to, options, nullptr);
}
inline void copy(path const& from, path const& to, copy_options options, error_code& ec) {
    detail::copy(from, to, options, &ec);
}
// Copies the regular file `from` to `to`; fails when `to` exists unless the
// options say otherwise. Returns whether a copy was made.
inline bool copy_file(path const& from, path const& to) {
    return detail::copy_file(from, to, copy_options::none, nullptr);
}
inline bool copy_file(path const& from, path const& to, error_code& ec) noexcept {
    return detail::copy_file(from, to, copy_options::none, &ec);
}
inline bool copy_file(path const& from, path const& to, copy_options options) {
    return detail::copy_file(from, to, options, nullptr);
}
inline bool copy_file(path const& from, path const& to, copy_options options,
                      error_code& ec) noexcept {
    return detail::copy_file(from, to, options, &ec);
}
// Creates the directory `to` with the attributes of the directory `from`.
inline void copy_directory(path const& from, path const& to) {
    detail::copy_directory(from, to, nullptr);
}
inline void copy_directory(path const& from, path const& to, error_code& ec) noexcept {
    detail::copy_directory(from, to, &ec);
}
// Creates a link at `new_symlink` to what the link `existing` points to.
inline void copy_symlink(path const& existing, path const& new_symlink) {
    detail::copy_symlink(existing, new_symlink, nullptr);
}
inline void copy_symlink(path const& existing, path const& new_symlink, error_code& ec) {
    detail::copy_symlink(existing, new_symlink, &ec);
}
// Creates the directory `p`; false, without an error, when a directory is
// there already.
inline bool create_directory(path const& p) {
    return detail::create_directory(p, nullptr, nullptr);
}
inline bool create_directory(path const& p, error_code& ec) noexcept {
    return detail::create_directory(p, nullptr, &ec);
}
// The new directory takes the attributes of `existing`.
inline bool create_directory(path const& p, path const& existing) {
    return detail::create_directory(p, &existing, nullptr);
}
inline bool create_directory(path const& p, path const& existing, error_code& ec) noexcept {
    return detail::create_directory(p, &existing, &ec);
}
// Creates `p` and every missing parent; false when `p` existed already.
inline bool create_directories(path const& p) {
    return detail::create_directories(p, nullptr);
}
inline bool create_directories(path const& p, error_code& ec) {
    return detail::create_directories(p, &ec);
}
// Creates a symbolic link to a directory.
inline void create_directory_symlink(path const& to, path const& new_symlink) {
    detail::create_directory_symlink(to, new_symlink, nullptr);
}
inline void create_directory_symlink(path const& to, path const& new_symlink,
                                     error_code& ec) noexcept {
    detail::create_directory_symlink(to, new_symlink, &ec);
}
// Creates a symbolic link to a file.
inline void create_symlink(path const& to, path const& new_symlink) {
    detail::create_symlink(to, new_symlink, nullptr);
}
inline void create_symlink(path const& to, path const& new_symlink, error_code& ec) noexcept {
    detail::create_symlink(to, new_symlink, &ec);
}
// Creates another name for the existing file `to`.
inline void create_hard_link(path const& to, path const& new_hard_link) {
    detail::create_hard_link(to, new_hard_link, nullptr);
}
inline void create_hard_link(path const& to, path const& new_hard_link, error_code& ec) noexcept {
    detail::create_hard_link(to, new_hard_link, &ec);
}
// Removes the file, the link or the empty directory `p`; false when `p` did
// not exist.
inline bool remove(path const& p) {
    return detail::remove(p, nullptr);
}
inline bool remove(path const& p, error_code& ec) noexcept {
    return detail::remove(p, &ec);
}
// Removes `p` and, for a directory, everything in it; returns the number of
// entries removed (0 when `p` did not exist).
inline std::uintmax_t remove_all(path const& p) {
    return detail::remove_all(p, nullptr);
}
inline std::uintmax_t remove_all(path const& p, error_code& ec) {
    return detail::remove_all(p, &ec);
}
// Renames or moves `from` to `to`, replacing a file at `to`.
inline void rename(path const& from, path const& to) {
    detail::rename(from, to, nullptr);
}
inline void rename(path const& from, path const& to, error_code& ec) noexcept {
    detail::rename(from, to, &ec);
}
// Truncates or extends the file to `size` bytes.
inline void resize_file(path const& p, std::uintmax_t size) {
    detail::resize_file(p, size, nullptr);
}
inline void resize_file(path const& p, std::uintmax_t size, error_code& ec) noexcept {
    detail::resize_file(p, size, &ec);
}
// Only the write bits count: with them the file becomes writable, without
// them read-only (perms::add_bits and perms::remove_bits change instead).
inline void permissions(path const& p, perms prms) {
    detail::permissions(p, prms, nullptr);
}
inline void permissions(path const& p, perms prms, error_code& ec) noexcept {
    detail::permissions(p, prms, &ec);
}
// The same with the combination spelt out: perm_options::replace, add or
// remove (exactly one, else invalid_argument), optionally with nofollow.
inline void permissions(path const& p, perms prms, perm_options opts) {
    detail::permissions(p, prms, opts, nullptr);
}
inline void permissions(path const& p, perms prms, perm_options opts, error_code& ec) noexcept {
    detail::permissions(p, prms, opts, &ec);
}
// Sets when the file was last written, in seconds since 1970.
inline void last_write_time(path const& p, std::time_t seconds) {
    detail::last_write_time(p, seconds, nullptr);
}
inline void last_write_time(path const& p, std::time_t seconds, error_code& ec) noexcept {
    detail::last_write_time(p, seconds, &ec);
}
// Makes `p` the process's current directory.
inline void current_path(path const& p) {
    detail::current_path(p, nullptr);
}
inline void current_path(path const& p, error_code& ec) noexcept {
    detail::current_path(p, &ec);
}

// Path resolution; `base` defaults to the current directory.

// `p` made absolute against `base`, lexically (nothing is resolved).
inline path absolute(path const& p, path const& base) {
    return detail::absolute(p, base, nullptr);
}
inline path absolute(path const& p, path const& base, error_code& ec) {
    return detail::absolute(p, base, &ec);
}
inline path absolute(path const& p) {
    return detail::absolute(p, current_path(), nullptr);
}
inline path absolute(path const& p, error_code& ec) {
    path const base = detail::current_path(&ec);
    return ec ? path() : detail::absolute(p, base, &ec);
}
// The absolute path of the existing file `p`, with "." and ".." elements and
// symbolic links resolved; an error when it does not exist.
inline path canonical(path const& p, path const& base) {
    return detail::canonical(p, base, nullptr);
}
inline path canonical(path const& p, path const& base, error_code& ec) {
    return detail::canonical(p, base, &ec);
}
inline path canonical(path const& p) {
    return detail::canonical(p, current_path(), nullptr);
}
inline path canonical(path const& p, error_code& ec) {
    path const base = detail::current_path(&ec);
    return ec ? path() : detail::canonical(p, base, &ec);
}
// canonical() of the longest existing leading part, the rest appended and
// normalised lexically.
inline path weakly_canonical(path const& p) {
    return detail::weakly_canonical(p, nullptr);
}
inline path weakly_canonical(path const& p, error_code& ec) {
    return detail::weakly_canonical(p, &ec);
}
// `p` relative to `base` (the current directory by default), both made
// weakly canonical first.
inline path relative(path const& p, path const& base) {
    return detail::relative(p, base, nullptr);
}
inline path relative(path const& p, path const& base, error_code& ec) {
    return detail::relative(p, base, &ec);
}
inline path relative(path const& p) {
    return detail::relative(p, current_path(), nullptr);
}
inline path relative(path const& p, error_code& ec) {
    path const base = detail::current_path(&ec);
    return ec ? path() : detail::relative(p, base, &ec);
}
// relative(p, base), or weakly_canonical(p) when there is no relative path
// between them (on another drive, say).
inline path proximate(path const& p, path const& base) {
    return detail::proximate(p, base, nullptr);
}
inline path proximate(path const& p, path const& base, error_code& ec) {
    return detail::proximate(p, base, &ec);
}
inline path proximate(path const& p) {
    return detail::proximate(p, current_path(), nullptr);
}
inline path proximate(path const& p, error_code& ec) {
    path const base = detail::current_path(&ec);
    return ec ? path() : detail::proximate(p, base, &ec);
}
// `p` completed the way the system does (GetFullPathNameW): relative to
// the current directory of its drive.
inline path system_complete(path const& p) {
    return detail::system_complete(p, nullptr);
}
inline path system_complete(path const& p, error_code& ec) {
    return detail::system_complete(p, &ec);
}
// The directory for temporary files: the first existing directory of TMP,
// TEMP, LOCALAPPDATA\\Temp and USERPROFILE\\Temp, else the Windows directory's
// Temp. Always absolute: a relative value is completed against the current
// directory.
inline path temp_directory_path() {
    return detail::temp_directory_path(nullptr);
}
inline path temp_directory_path(error_code& ec) {
    return detail::temp_directory_path(&ec);
}
// `model` with every `%` replaced by a random hexadecimal digit.
inline path unique_path(path const& model = L"%%%%-%%%%-%%%%-%%%%") {
    return detail::unique_path(model, nullptr);
}
inline path unique_path(path const& model, error_code& ec) {
    return detail::unique_path(model, &ec);
}
inline path unique_path(error_code& ec) {
    return detail::unique_path(L"%%%%-%%%%-%%%%-%%%%", &ec);
}

} // namespace quill::filesystem

#endif
