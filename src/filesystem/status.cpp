// What a path names: type and permissions, with and without following links.
#include "filesystem/status_rules.hpp"

#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/operations.hpp>

#include <cstring>

namespace quill::filesystem::detail {

namespace {

char const status_message[] = "quill::filesystem::status";

bool is_separator(wchar_t c) noexcept {
    return c == L'/' || c == L'\\';
}

wchar_t ascii_lower(wchar_t c) noexcept {
    return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
}

// The extension of the path's file name, found without building paths: the
// name after the last separator or drive colon, "." and ".." having none.
bool has_program_extension(path::string_type const& s) noexcept {
    std::size_t const size = s.size();
    if (size == 0 || is_separator(s[size - 1]))
        return false;
    std::size_t start = size;
    while (start > 0 && !is_separator(s[start - 1]) && s[start - 1] != L':')
        --start;
    std::size_t const name_size = size - start;
    if ((name_size == 1 && s[start] == L'.') ||
        (name_size == 2 && s[start] == L'.' && s[start + 1] == L'.'))
        return false;
    if (name_size < 4 || s[size - 4] != L'.')
        return false;
    wchar_t const ext[3] = {ascii_lower(s[size - 3]), ascii_lower(s[size - 2]),
                            ascii_lower(s[size - 1])};
    static constexpr wchar_t programs[4][3] = {
        {L'e', L'x', L'e'}, {L'c', L'o', L'm'}, {L'b', L'a', L't'}, {L'c', L'm', L'd'}};
    for (auto const& program : programs)
        if (ext[0] == program[0] && ext[1] == program[1] && ext[2] == program[2])
            return true;
    return false;
}

} // namespace

bool is_not_found_error(error_number e) noexcept {
    switch (e) {
    case errors::file_not_found:
    case errors::path_not_found:
    case errors::invalid_drive:
    case errors::not_ready:
    case errors::bad_netpath:
    case errors::invalid_parameter:
    case errors::invalid_name:
    case errors::bad_pathname:
        return true;
    default:
        return false;
    }
}

perms make_permissions(path const& p, std::uint32_t attributes) noexcept {
    perms result = (attributes & file_flags::attribute_readonly) ? perms(0444) : perms(0666);
    if (has_program_extension(p.native()))
        result |= perms(0111);
    return result;
}

bool is_reparse_point_a_symlink(path const& p) noexcept {
    handle_guard guard;
    if (!os().create_file(p.c_str(), 0, file_flags::share_all, file_flags::open_existing,
                          file_flags::backup_semantics | file_flags::open_reparse_point,
                          guard.handle))
        return false;
    alignas(8) unsigned char buffer[file_flags::max_reparse_data_size];
    std::size_t returned = 0;
    if (!os().get_reparse_point(guard.handle, buffer, sizeof buffer, returned) || returned < 4)
        return false;
    std::uint32_t tag;
    std::memcpy(&tag, buffer, sizeof tag);
    return tag == file_flags::reparse_tag_symlink || tag == file_flags::reparse_tag_mount_point;
}

file_status status_failure(path const& p, error_number e, system::error_code* ec) {
    if (ec)
        *ec = system_error_code(e);
    if (is_not_found_error(e))
        return file_status(file_type::not_found, perms::none);
    if (e == errors::sharing_violation)
        return file_status(file_type::unknown, perms::unknown);
    if (!ec)
        report(e, nullptr, status_message, p);
    return file_status(file_type::none, perms::unknown);
}

file_status status(path const& p, system::error_code* ec) {
    if (ec)
        ec->clear();
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r)
        return status_failure(p, r.error(), ec);
    perms const prms = make_permissions(p, attributes);
    if (attributes & file_flags::attribute_reparse_point) {
        if (!is_reparse_point_a_symlink(p))
            return file_status(file_type::reparse_point, prms);
        handle_guard guard;
        if (auto const r = open_for_query(p, guard); !r)
            return status_failure(p, r.error(), ec);
        file_information info;
        if (auto const r = os().get_file_information(guard.handle, info); !r)
            return status_failure(p, r.error(), ec);
        attributes = info.attributes;
    }
    return file_status((attributes & file_flags::attribute_directory) ? file_type::directory
                                                                      : file_type::regular,
                       prms);
}

file_status symlink_status(path const& p, system::error_code* ec) {
    if (ec)
        ec->clear();
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r)
        return status_failure(p, r.error(), ec);
    perms const prms = make_permissions(p, attributes);
    if (attributes & file_flags::attribute_reparse_point)
        return file_status(
            is_reparse_point_a_symlink(p) ? file_type::symlink : file_type::reparse_point, prms);
    return file_status((attributes & file_flags::attribute_directory) ? file_type::directory
                                                                      : file_type::regular,
                       prms);
}

file_status directory_entry_status(directory_entry const& entry, system::error_code* ec) {
    using access = directory_entry_access;
    file_status& cached = access::status(entry);
    file_status const link = access::symlink_status(entry);
    if (access::known(link) && link.type() != file_type::symlink) {
        if (ec)
            ec->clear();
        return cached = link;
    }
    return cached = status(access::path(entry), ec);
}

file_status directory_entry_symlink_status(directory_entry const& entry, system::error_code* ec) {
    using access = directory_entry_access;
    return access::symlink_status(entry) = symlink_status(access::path(entry), ec);
}

} // namespace quill::filesystem::detail
