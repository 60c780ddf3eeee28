// What attributes and error numbers say about the file at a path: its type,
// its permissions, and the status of a path that could not be queried.
#ifndef QUILL_SRC_FILESYSTEM_FILE_TYPE_RULES_HPP
#define QUILL_SRC_FILESYSTEM_FILE_TYPE_RULES_HPP

#include "filesystem/platform/platform.hpp"

#include <quill/filesystem/file_status.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

#include <cstdint>

namespace quill::filesystem::detail {

// The errors that mean nothing exists at a path.
bool is_not_found_error(error_number e) noexcept;

// 0444 or 0666 by the read-only attribute, plus 0111 for program extensions.
perms make_permissions(path const& p, std::uint32_t attributes) noexcept;

// Whether a reparse point is a symbolic link or a mount point.
bool is_reparse_point_a_symlink(path const& p) noexcept;

// The type of what `p` names, from its attributes and without following a
// link: directory, regular, reparse_point, or for a link symlink or
// directory_symlink (looked up only for reparse points).
file_type type_from_attributes(path const& p, std::uint32_t attributes) noexcept;

// The status of a path whose attribute query or open failed with `e`.
file_status status_failure(path const& p, error_number e, system::error_code* ec);

} // namespace quill::filesystem::detail

#endif
