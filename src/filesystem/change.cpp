// Renaming, resizing, permissions, times and the current directory.
#include "filesystem/filetime.hpp"
#include "filesystem/handle_guard.hpp"
#include "filesystem/name_check.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/operations.hpp>

#include <cstdint>

namespace quill::filesystem::detail {

namespace {

// The error for a size or time the system cannot represent.
constexpr error_number invalid_parameter = errors::invalid_parameter;

// A failed call whose error number is 0 counts as success, so ec is cleared. ec may be null.
void clear_or_report(call_result r, system::error_code* ec, char const* message, path const& p) {
    if (!r && r.error() != 0)
        report(r.error(), ec, message, p);
    else if (ec)
        ec->clear();
}

} // namespace

void rename(path const& from, path const& to, system::error_code* ec) {
    char const* const message = "quill::filesystem::rename";
    if (refuse_nul(ec, message, from, to))
        return;
    // Replaces an existing target, and lets a file move to another volume by being copied and then
    // deleted.
    call_result const r =
        os().move_file_ex(from.c_str(), to.c_str(),
                          file_flags::move_replace_existing | file_flags::move_copy_allowed);
    // The same rule as in clear_or_report, written out because two paths are reported.
    if (!r && r.error() != 0)
        report(r.error(), ec, message, from, to);
    else if (ec)
        ec->clear();
}

void resize_file(path const& p, std::uintmax_t size, system::error_code* ec) {
    char const* const message = "quill::filesystem::resize_file";
    if (refuse_nul(ec, message, p))
        return;
    // File offsets are signed 64-bit.
    if (size > static_cast<std::uintmax_t>(INT64_MAX)) {
        // A size of 2^63 would turn negative in the cast to std::int64_t below.
        report(invalid_parameter, ec, message, p);
        return;
    }
    handle_guard guard;
    // open_existing fails on a missing file rather than creating it, and the share mode of 0 keeps
    // others from opening the file meanwhile. Each later step runs only if the one before
    // succeeded, so r ends up holding the first failure.
    call_result r =
        os().create_file(p.c_str(), file_flags::generic_write, 0, file_flags::open_existing,
                         file_flags::attribute_normal, guard.m_handle);
    if (r)
        r = os().set_file_pointer(guard.m_handle, static_cast<std::int64_t>(size));
    // The file ends where the pointer was just put, so this either cuts or extends it.
    if (r)
        r = os().set_end_of_file(guard.m_handle);
    clear_or_report(r, ec, message, p);
}

// Only the read-only attribute is changed, so of the permission bits just the write bits (0222)
// count. Without add_bits or remove_bits, 0644 clears the attribute and 0444 sets it; remove_bits
// with 0200 sets it too.
void permissions(path const& p, perms prms, system::error_code* ec) {
    char const* const message = "quill::filesystem::permissions";
    if (refuse_nul(ec, message, p))
        return;
    bool const add = (prms & perms::add_bits) != perms::none;
    bool const remove = (prms & perms::remove_bits) != perms::none;
    bool const write = (prms & perms(0222)) != perms::none;
    // Adding or removing without a write bit changes nothing, nor does asking for both at once; ec
    // is left as it was.
    if ((add && remove) || ((add || remove) && !write))
        return;
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r) {
        report(r.error(), ec, message, p);
        return;
    }
    if (ec)
        ec->clear();
    if (add || (!remove && write))
        attributes &= ~file_flags::attribute_readonly;
    else
        attributes |= file_flags::attribute_readonly;
    clear_or_report(os().set_file_attributes(p.c_str(), attributes), ec, message, p);
}

void permissions(path const& p, perms prms, perm_options opts, system::error_code* ec) {
    // Exactly one of the three must be given: replace | add equals none of them and is rejected.
    // Other options are masked off.
    perm_options const how =
        opts & (perm_options::replace | perm_options::add | perm_options::remove);
    if (how != perm_options::replace && how != perm_options::add && how != perm_options::remove) {
        report(std::errc::invalid_argument, ec, "quill::filesystem::permissions", p);
        return;
    }
    // Cleared here because the call at the end can return early without touching ec.
    if (ec)
        ec->clear();
    // The caller's own add_bits and remove_bits are dropped, so that opts alone picks the mode.
    perms bits = prms & ~(perms::add_bits | perms::remove_bits);
    if (how == perm_options::add)
        bits |= perms::add_bits;
    else if (how == perm_options::remove)
        bits |= perms::remove_bits;
    permissions(p, bits, ec);
}

void last_write_time(path const& p, std::time_t seconds, system::error_code* ec) {
    char const* const message = "quill::filesystem::last_write_time";
    if (refuse_nul(ec, message, p))
        return;
    if (ec)
        ec->clear();
    std::uint64_t filetime = 0;
    if (!to_filetime(seconds, filetime)) {
        report(invalid_parameter, ec, message, p);
        return;
    }
    handle_guard guard;
    // Windows opens a directory only with backup_semantics, and file_write_attributes is all the
    // access that setting times needs.
    call_result r =
        os().create_file(p.c_str(), file_flags::file_write_attributes, file_flags::share_all,
                         file_flags::open_existing, file_flags::backup_semantics, guard.m_handle);
    // The null arguments leave the creation and last access times unchanged.
    if (r)
        r = os().set_file_time(guard.m_handle, nullptr, nullptr, &filetime);
    if (!r)
        report(r.error(), ec, message, p);
}

void current_path(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::current_path";
    if (refuse_nul(ec, message, p))
        return;
    // The current directory belongs to the whole process, so this changes how relative paths
    // resolve in every thread.
    clear_or_report(os().set_current_directory(p.c_str()), ec, message, p);
}

} // namespace quill::filesystem::detail
