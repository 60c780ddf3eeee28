// Creating directories and links.
#include "filesystem/name_check.hpp"
#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {

// Makes directories, chains of directories, symbolic links and hard links through os(), and turns
// each platform result into a cleared or reported error code. Every public function refuses names
// holding a NUL before its first platform call. The directory functions return true only when the
// call itself made the named directory; one that was already there gives false with no error. The
// link functions hand their result to link_result, the symbolic ones by way of symlink_result,
// which first looks for the link on disk.
char const create_directory_message[] = "quill::filesystem::create_directory";
char const create_directories_message[] = "quill::filesystem::create_directories";

// After a failed creation: an existing directory is not an error.
bool creation_failed(path const& p, error_number e, system::error_code* ec, char const* message) {
    // The check answers into its own code, so a failed status call cannot replace `e`, the
    // creation's error, in the caller's `ec`.
    system::error_code local;
    if (status(p, &local).type() != file_type::directory)
        report(e, ec, message, p);
    // Both callers clear `ec` before the creation, so false with a clear `ec` means the directory
    // was there already.
    return false;
}

// True when the last element is exactly "..": "a\.." and "c:.." pass, "a.." and "..." do not.
bool ends_in_dot_dot(path::string_type const& s) noexcept {
    std::size_t const n = s.size();
    if (n < 2 || s[n - 1] != L'.' || s[n - 2] != L'.')
        return false;
    // Must come before the read of s[n - 3], whose index would wrap for two characters.
    if (n == 2)
        return true;
    wchar_t const before = s[n - 3];
    return before == L'/' || before == L'\\' || before == L':';
}

void link_result(call_result r, system::error_code* ec, char const* message, path const& to,
                 path const& new_link) {
    // A failure that carries error number 0 counts as success, here and in symlink_result.
    if (r || r.error() == 0) {
        if (ec)
            ec->clear();
        return;
    }
    report(r.error(), ec, message, to, new_link);
}

// A symbolic link the system says it made. Some systems (Wine) report
// success and make nothing: a link that is not there is ERROR_NOT_SUPPORTED,
// as where the system has no link function at all.
void symlink_result(call_result r, system::error_code* ec, char const* message, path const& to,
                    path const& new_link) {
    if (r || r.error() == 0) {
        std::uint32_t attributes = 0;
        // The query describes the link rather than its target, so a link to a missing target
        // passes, while a plain file at that name does not.
        if (!os().get_file_attributes(new_link.c_str(), attributes) ||
            (attributes & file_flags::attribute_reparse_point) == 0)
            r = call_result::failure(errors::not_supported);
    }
    link_result(r, ec, message, to, new_link);
}

} // namespace

bool create_directory(path const& p, path const* existing, system::error_code* ec) {
    if (existing ? refuse_nul(ec, create_directory_message, p, *existing)
                 : refuse_nul(ec, create_directory_message, p))
        return false;
    // Cleared before the call, because creation_failed leaves `ec` alone when the directory
    // exists.
    if (ec)
        ec->clear();
    call_result const r = existing ? os().create_directory_ex(existing->c_str(), p.c_str())
                                   : os().create_directory(p.c_str());
    if (r)
        return true;
    return creation_failed(p, r.error(), ec, create_directory_message);
}

// Makes missing parents first, by recursion: with only "a" present, "a\b\c" makes "a\b", then
// "a\b\c". The result speaks of the last directory alone.
bool create_directories(path const& p, system::error_code* ec) {
    if (refuse_nul(ec, create_directories_message, p))
        return false;
    if (p.empty()) {
        report(std::errc::invalid_argument, ec, create_directories_message, p);
        return false;
    }
    // "a/." and "a/.." come down to "a"; a bare "." or ".." names a directory
    // that exists, which the status check below finds.
    if (p.filename() == path(L".") || ends_in_dot_dot(p.native())) {
        // "a/" comes here too, since filename() gives "." after a trailing separator.
        path const parent = p.parent_path();
        if (!parent.empty())
            return create_directories(parent, ec);
    }
    system::error_code local;
    if (status(p, &local).type() == file_type::directory) {
        if (ec)
            ec->clear();
        return false;
    }
    path const parent = p.parent_path();
    if (!parent.empty()) {
        // For a missing parent the recursive call then sets or clears `local` itself, so the test
        // below sees its outcome and not this lookup's.
        file_type const parent_type = status(parent, &local).type();
        if (parent_type == file_type::not_found)
            create_directories(parent, &local);
        // A parent whose status cannot be read is that error, not the
        // creation's later "path not found".
        if (parent_type == file_type::not_found || parent_type == file_type::none) {
            if (local) {
                report(local, ec, create_directories_message, parent);
                return false;
            }
        }
    }
    if (ec)
        ec->clear();
    // If something else makes the directory after the status check, this fails and creation_failed
    // turns it into false without an error.
    if (auto const r = os().create_directory(p.c_str()); !r)
        return creation_failed(p, r.error(), ec, create_directory_message);
    return true;
}

void create_directory_symlink(path const& to, path const& new_symlink, system::error_code* ec) {
    char const* const message = "quill::filesystem::create_directory_symlink";
    if (refuse_nul(ec, message, to, new_symlink))
        return;
    // The platform takes the new link first and the target second, the reverse of this function's
    // parameters. The flag marks the link as one to a directory.
    symlink_result(os().create_symbolic_link(new_symlink.c_str(), to.c_str(),
                                             file_flags::symbolic_link_directory),
                   ec, message, to, new_symlink);
}

void create_symlink(path const& to, path const& new_symlink, system::error_code* ec) {
    char const* const message = "quill::filesystem::create_symlink";
    if (refuse_nul(ec, message, to, new_symlink))
        return;
    symlink_result(os().create_symbolic_link(new_symlink.c_str(), to.c_str(), 0), ec, message, to,
                   new_symlink);
}

void create_hard_link(path const& to, path const& new_hard_link, system::error_code* ec) {
    char const* const message = "quill::filesystem::create_hard_link";
    if (refuse_nul(ec, message, to, new_hard_link))
        return;
    // Goes straight to link_result: a hard link is another name for the file, not a reparse point,
    // so symlink_result would reject it.
    link_result(os().create_hard_link(new_hard_link.c_str(), to.c_str()), ec, message, to,
                new_hard_link);
}

} // namespace quill::filesystem::detail
