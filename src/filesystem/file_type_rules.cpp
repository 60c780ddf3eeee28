// What attributes and error numbers say about the file at a path.
#include "filesystem/file_type_rules.hpp"
#include "filesystem/handle_guard.hpp"
#include "filesystem/report_error.hpp"

#include <cstring>

namespace quill::filesystem::detail {

namespace {

// Turns raw attributes and error numbers into file types, permissions and statuses. Attributes and
// the path's text are enough for ordinary files and directories; a reparse point alone costs an
// extra open, to read its tag. A failed query takes the other route, where the error number
// decides between a missing file, one that exists but is in use, and a real failure.
bool is_separator(wchar_t c) noexcept {
    return c == L'/' || c == L'\\';
}

// Only A to Z change, so the result does not depend on the locale.
wchar_t ascii_lower(wchar_t c) noexcept {
    return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
}

// The extension of the path's file name, found without building paths: the
// name after the last separator or drive colon, "." and ".." having none.
bool has_program_extension(path::string_type const& s) noexcept {
    std::size_t const size = s.size();
    // The size test also protects the read of the last unit.
    if (size == 0 || is_separator(s[size - 1]))
        return false;
    std::size_t start = size;
    while (start > 0 && !is_separator(s[start - 1]) && s[start - 1] != L':')
        --start;
    std::size_t const name_size = size - start;
    if ((name_size == 1 && s[start] == L'.') ||
        (name_size == 2 && s[start] == L'.' && s[start + 1] == L'.'))
        return false;
    // Four units are the dot and three letters, so a bare ".exe" still counts as a program.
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

// A read-only "run.exe" gets 0444 | 0111 = 0555, a writable one 0777.
perms make_permissions(path const& p, std::uint32_t attributes) noexcept {
    perms result = (attributes & file_flags::attribute_readonly) ? perms(0444) : perms(0666);
    if (has_program_extension(p.native()))
        result |= perms(0111);
    return result;
}

// A link that cannot be opened or read gives false, and type_from_attributes then calls it a plain
// reparse_point.
bool is_reparse_point_a_symlink(path const& p) noexcept {
    handle_guard guard;
    // open_reparse_point opens the link itself instead of its target, and backup_semantics is what
    // lets a directory be opened at all.
    if (!os().create_file(p.c_str(), 0, file_flags::share_all, file_flags::open_existing,
                          file_flags::backup_semantics | file_flags::open_reparse_point,
                          guard.m_handle))
        return false;
    alignas(8) unsigned char buffer[file_flags::max_reparse_data_size];
    std::size_t returned = 0;
    // Fewer than four bytes would not hold the whole tag, which comes first in the data.
    if (!os().get_reparse_point(guard.m_handle, buffer, sizeof buffer, returned) || returned < 4)
        return false;
    std::uint32_t tag;
    std::memcpy(&tag, buffer, sizeof tag);
    return tag == file_flags::reparse_tag_symlink || tag == file_flags::reparse_tag_mount_point;
}

file_type type_from_attributes(path const& p, std::uint32_t attributes) noexcept {
    bool const directory = (attributes & file_flags::attribute_directory) != 0;
    if (attributes & file_flags::attribute_reparse_point) {
        if (!is_reparse_point_a_symlink(p))
            return file_type::reparse_point;
        return directory ? file_type::directory_symlink : file_type::symlink;
    }
    return directory ? file_type::directory : file_type::regular;
}

file_status status_failure(path const& p, error_number e, system::error_code* ec) {
    // The code is set for a missing file too, so a caller can see not_found together with an
    // error.
    if (ec)
        *ec = system_error_code(e);
    if (is_not_found_error(e))
        return file_status(file_type::not_found, perms::none);
    // A sharing violation proves that the file exists, so its type is unknown rather than none.
    if (e == errors::sharing_violation)
        return file_status(file_type::unknown, perms::unknown);
    // Only errors that say nothing about the file get here; without `ec` they go to report, while
    // the cases above return quietly.
    if (!ec)
        report(e, nullptr, "quill::filesystem::status", p);
    return file_status(file_type::none, perms::unknown);
}

} // namespace quill::filesystem::detail
