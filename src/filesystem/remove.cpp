// Removing entries and whole trees. Links are removed, never followed.
#include "filesystem/file_type_rules.hpp"
#include "filesystem/name_check.hpp"
#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {

// Deletes a single entry or a whole tree through the platform layer. Both entry points let
// refuse_nul turn a path down first, then classify reads its attributes, and the resulting type
// decides between remove_directory and delete_file. A tree is taken depth first, because a
// directory must be empty before it can go, and the entries removed are added up. Errors go into
// ec when the caller gave one and otherwise leave as an exception.
char const remove_message[] = "quill::filesystem::remove";
char const remove_all_message[] = "quill::filesystem::remove_all";

// The errors after which nothing is left to remove. The other errors that a
// status takes for "not found" (an invalid drive, name or parameter, a
// device such as NUL) say the name cannot be removed, not that it was.
bool is_gone_error(error_number e) noexcept {
    return e == errors::file_not_found || e == errors::path_not_found;
}

// What removal must do with `p`; `failed` tells a reported error apart.
file_type classify(path const& p, system::error_code* ec, char const* message, bool& failed) {
    failed = false;
    // A code left from an earlier call would otherwise look like a new failure to failed(ec).
    if (ec)
        ec->clear();
    std::uint32_t attributes = 0;
    if (auto const r = os().get_file_attributes(p.c_str(), attributes); !r) {
        error_number const e = r.error();
        if (is_gone_error(e))
            return file_type::not_found;
        // The entry exists but is in use; unknown is no directory type, so remove_entry tries
        // delete_file on it.
        if (e == errors::sharing_violation)
            return file_type::unknown;
        if (e == 0)
            return file_type::none;
        failed = true;
        report(e, ec, message, p);
        return file_type::none;
    }
    return type_from_attributes(p, attributes);
}

bool remove_entry(path const& p, file_type type, system::error_code* ec) {
    if (type == file_type::not_found) {
        if (ec)
            ec->clear();
        return false;
    }
    // A link to a directory also needs remove_directory, though remove_tree does not go into it.
    bool const directory = type == file_type::directory || type == file_type::directory_symlink;
    call_result const r =
        directory ? os().remove_directory(p.c_str()) : os().delete_file(p.c_str());
    // An entry that vanished since classify is no failure, and the result is still true.
    if (!r && r.error() != 0 && !is_gone_error(r.error())) {
        report(r.error(), ec, remove_message, p);
        return false;
    }
    if (ec)
        ec->clear();
    return true;
}

// With a null ec this is false, since a reported failure has then thrown.
bool failed(system::error_code const* ec) noexcept {
    return ec && *ec;
}

std::uintmax_t remove_tree(path const& p, file_type type, system::error_code* ec) {
    std::uintmax_t count = 0;
    if (type == file_type::directory) {
        directory_iterator it;
        directory_iterator_construct(it, p, directory_options::none, ec);
        if (failed(ec))
            return count;
        for (directory_iterator const end; it != end;) {
            bool classify_failed = false;
            path const& entry = it->path();
            file_type const entry_type = classify(entry, ec, remove_all_message, classify_failed);
            if (classify_failed)
                return count;
            // The entry's path is a reference obtained through the iterator, so it is used up
            // before the increment.
            count += remove_tree(entry, entry_type, ec);
            if (failed(ec))
                return count;
            directory_iterator_increment(it, ec);
            if (failed(ec))
                return count;
        }
    }
    // Two files in a directory give 1 + 1, and the directory itself makes it 3.
    if (remove_entry(p, type, ec))
        ++count;
    return count;
}

} // namespace

bool remove(path const& p, system::error_code* ec) {
    if (refuse_nul(ec, remove_message, p))
        return false;
    bool classify_failed = false;
    file_type const type = classify(p, ec, remove_message, classify_failed);
    if (classify_failed)
        return false;
    return remove_entry(p, type, ec);
}

std::uintmax_t remove_all(path const& p, system::error_code* ec) {
    if (refuse_nul(ec, remove_all_message, p))
        return 0;
    bool classify_failed = false;
    file_type const type = classify(p, ec, remove_all_message, classify_failed);
    if (classify_failed || type == file_type::none || type == file_type::not_found)
        return 0;
    return remove_tree(p, type, ec);
}

} // namespace quill::filesystem::detail
