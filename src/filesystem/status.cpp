// What a path names: type and permissions, with and without following links.
#include "filesystem/file_type_rules.hpp"
#include "filesystem/handle_guard.hpp"
#include "filesystem/name_check.hpp"

#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {
char const status_message[] = "quill::filesystem::status";
} // namespace

file_status status(path const& p, system::error_code* ec) {
    if (ec)
        ec->clear();
    if (refuse_nul(ec, status_message, p))
        return file_status(file_type::none, perms::unknown);
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r)
        return status_failure(p, r.error(), ec);
    perms const prms = make_permissions(p, attributes);
    file_type const type = type_from_attributes(p, attributes);
    // The attributes read so far describe the link, not its target. The open follows the link, and
    // the attributes of the opened handle decide between directory and regular. A link whose
    // target cannot be opened ends in status_failure.
    if (type == file_type::symlink || type == file_type::directory_symlink) {
        handle_guard guard;
        if (auto const r = open_for_query(p, guard); !r)
            return status_failure(p, r.error(), ec);
        file_information info;
        if (auto const r = os().get_file_information(guard.m_handle, info); !r)
            return status_failure(p, r.error(), ec);
        return file_status((info.attributes & file_flags::attribute_directory)
                               ? file_type::directory
                               : file_type::regular,
                           prms);
    }
    return file_status(type, prms);
}

file_status symlink_status(path const& p, system::error_code* ec) {
    if (ec)
        ec->clear();
    if (refuse_nul(ec, status_message, p))
        return file_status(file_type::none, perms::unknown);
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r)
        return status_failure(p, r.error(), ec);
    file_type const type = type_from_attributes(p, attributes);
    // Callers see a single link type, and space relies on this to recognise links to directories
    // as well. Removal classifies for itself, since it needs the distinction to pick its delete
    // call.
    return file_status(type == file_type::directory_symlink ? file_type::symlink : type,
                       make_permissions(p, attributes));
}

file_status directory_entry_status(directory_entry const& entry, system::error_code* ec) {
    using access = directory_entry_access;
    // This is a reference into the entry's own cache, which is written although the entry is
    // const. Threads that share one entry must therefore not call this at the same time without a
    // lock.
    file_status& cached = access::status(entry);
    file_status const link = access::symlink_status(entry);
    // For anything but a link, following changes nothing, so a known link status answers without
    // asking the system again.
    if (access::known(link) && link.type() != file_type::symlink) {
        if (ec)
            ec->clear();
        return cached = link;
    }
    return cached = status(access::path(entry), ec);
}

file_status directory_entry_symlink_status(directory_entry const& entry, system::error_code* ec) {
    using access = directory_entry_access;
    // Queries again even when a status is already stored, then replaces it. If the query throws,
    // the stored status stays as it was.
    return access::symlink_status(entry) = symlink_status(access::path(entry), ec);
}

} // namespace quill::filesystem::detail
