// Copying files, directories, trees and links.
#include "filesystem/handle_guard.hpp"
#include "filesystem/name_check.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {

// True if any one of `bits` is set, not only if all are; callers pass several bits to ask for
// either of them.
constexpr bool has(copy_options options, copy_options bits) noexcept {
    return (options & bits) != copy_options::none;
}

} // namespace

bool copy_file(path const& from, path const& to, copy_options options, system::error_code* ec) {
    char const* const message = "quill::filesystem::copy_file";
    if (refuse_nul(ec, message, from, to))
        return false;
    if (ec)
        ec->clear();
    copy_options const existing =
        options & (copy_options::skip_existing | copy_options::overwrite_existing);
    // With both skip_existing and overwrite_existing set, `existing` equals neither single flag,
    // so the copy refuses to overwrite and skipping wins.
    bool fail_if_exists = existing != copy_options::overwrite_existing;
    // Copies only if the source is newer: write times 101 and 100 copy, while 100 and 100 return
    // false without an error. The times decide here, so fail_if_exists is dropped even if
    // skip_existing is set.
    if (has(options, copy_options::update_existing)) {
        std::uint64_t from_time = 0;
        {
            handle_guard guard;
            call_result r = open_for_query(from, guard);
            if (r)
                r = os().get_file_time(guard.m_handle, nullptr, nullptr, &from_time);
            if (!r) {
                report(r.error(), ec, message, from, to);
                return false;
            }
        }
        handle_guard guard;
        // A destination that cannot be opened, usually because it does not exist, is no error
        // here: the copy goes ahead and reports its own failure if it has one.
        if (open_for_query(to, guard)) {
            std::uint64_t to_time = 0;
            if (auto const r = os().get_file_time(guard.m_handle, nullptr, nullptr, &to_time); !r) {
                report(r.error(), ec, message, from, to);
                return false;
            }
            if (from_time <= to_time)
                return false;
        }
        fail_if_exists = false;
    }
    if (auto const r = os().copy_file(from.c_str(), to.c_str(), fail_if_exists); !r) {
        // The system has two codes for a target that is in the way. With skip_existing either one
        // gives a plain false and leaves `ec` clear.
        bool const exists = r.error() == errors::already_exists || r.error() == errors::file_exists;
        if (!(exists && has(options, copy_options::skip_existing)))
            report(r.error(), ec, message, from, to);
        return false;
    }
    return true;
}

void copy_directory(path const& from, path const& to, system::error_code* ec) {
    char const* const message = "quill::filesystem::copy_directory";
    if (refuse_nul(ec, message, from, to))
        return;
    if (ec)
        ec->clear();
    // The source serves as a template for the new directory's attributes; its entries are not
    // copied.
    if (auto const r = os().create_directory_ex(from.c_str(), to.c_str()); !r)
        report(r.error(), ec, message, from, to);
}

void copy_symlink(path const& existing, path const& new_symlink, system::error_code* ec) {
    // Reported as the link creation would: the name it cannot take is the new one's.
    if (refuse_nul(ec, "quill::filesystem::copy_symlink", existing, new_symlink))
        return;
    // The target is reused as stored, so a relative one is resolved from the new link's directory
    // afterwards and may name something else.
    path const target = read_symlink(existing, ec);
    if (ec && *ec)
        return;
    create_symlink(target, new_symlink, ec);
}

namespace {

// A null `ec` counts as no failure: without an error code, only an exception can stop the caller.
bool failed(system::error_code const* ec) noexcept {
    return ec && *ec;
}

// A source to copy, with the directory it lies in and its own name: for a
// listed entry, the ones the listing joined (cutting them lexically from
// the entry's path would misread a name after a bare drive or a long-path
// prefix).
struct source {
    // These are references, so the paths must outlive the copy_known call that uses them.
    path const& full;
    path const& directory;
    path const& name;
};

void copy_file_as_link(source const& from_source, path const& to, system::error_code* ec) {
    path const& from = from_source.full;
    if (from.is_absolute()) {
        create_symlink(from, to, ec);
        return;
    }
    // A relative link that names the source from the link's own directory.
    path const cur = current_path(ec);
    if (failed(ec))
        return;
    // With current directory C:\w, source a\f.txt and link b\f.txt, this gives C:\w\a, the link's
    // directory becomes C:\w\b, and the link is made to ..\a\f.txt.
    path const abs_from = absolute(from_source.directory, cur, ec);
    if (failed(ec))
        return;
    path dest_dir = to.parent_path();
    if (!dest_dir.is_absolute()) {
        dest_dir = absolute(dest_dir, cur, ec);
        if (failed(ec))
            return;
    }
    path rel = relative(abs_from, dest_dir, ec);
    if (failed(ec))
        return;
    // Source and link share a directory, so the bare name is enough and no leading dot ends up in
    // the link.
    if (rel == path(L"."))
        rel = from_source.name;
    else
        rel /= from_source.name;
    create_symlink(rel, to, ec);
}

// Errors go to `local` and not to the caller's `ec`, so that copy_known can report them under its
// own name with both paths.
file_status destination_status(path const& to, copy_options options, system::error_code& local) {
    return has(options, copy_options::create_symlinks | copy_options::skip_symlinks)
               ? symlink_status(to, &local)
               : status(to, &local);
}

} // namespace

namespace {

char const copy_message[] = "quill::filesystem::copy";

bool follows_no_links(copy_options options) noexcept {
    return has(options, copy_options::create_symlinks | copy_options::skip_symlinks |
                            copy_options::copy_symlinks);
}

// copy() once the source's status is known. `to_is_new`: `to` lies in a
// directory this copy has just created, so nothing is there yet and its
// status need not be asked (a tree copy makes one call less per entry).
void copy_known(source const& from_source, file_status from_st, path const& to, bool to_is_new,
                copy_options options, system::error_code* ec) {
    path const& from = from_source.full;
    switch (from_st.type()) {
    case file_type::none:
    case file_type::not_found:
        report(errors::file_not_found, ec, copy_message, from, to);
        return;
    case file_type::regular: {
        // The order of these tests sets the precedence: directories_only beats both kinds of link,
        // and symbolic links beat hard links.
        if (has(options, copy_options::directories_only))
            return;
        if (has(options, copy_options::create_symlinks)) {
            copy_file_as_link(from_source, to, ec);
            return;
        }
        if (has(options, copy_options::create_hard_links)) {
            create_hard_link(from, to, ec);
            return;
        }
        system::error_code local;
        file_status const to_st = to_is_new ? file_status(file_type::not_found, perms::none)
                                            : destination_status(to, options, local);
        // A file copied onto an existing directory goes into it under its own name. Type none
        // means that the status query itself failed, and its error is passed on.
        if (to_st.type() == file_type::directory)
            copy_file(from, to / from_source.name, options, ec);
        else if (to_st.type() != file_type::none)
            copy_file(from, to, options, ec);
        else
            report(local, ec, copy_message, from, to);
        return;
    }
    case file_type::directory: {
        // Only files are turned into links, so a directory met with create_symlinks is an error,
        // also inside a tree.
        if (has(options, copy_options::create_symlinks)) {
            report(std::errc::is_a_directory, ec, copy_message, from, to);
            return;
        }
        system::error_code local;
        file_status const to_st = to_is_new ? file_status(file_type::not_found, perms::none)
                                            : destination_status(to, options, local);
        bool created = false;
        if (to_st.type() == file_type::not_found) {
            // `created` is true only if this call made the directory. If another process got there
            // first, the entries still have their destinations checked.
            created = create_directory(to, &from, ec);
            if (failed(ec))
                return;
        } else if (to_st.type() == file_type::none) {
            report(local, ec, copy_message, from, to);
            return;
        }
        // With no options at all, the direct entries are copied. The recursing bit added below
        // makes the options of nested calls differ from none, so without recursive a subdirectory
        // is created but left empty.
        if (options != copy_options::none && !has(options, copy_options::recursive))
            return;
        // The entries' statuses come from the listing.
        copy_options const nested = options | copy_options::recursing;
        bool const links = follows_no_links(options);
        directory_iterator it;
        directory_iterator_construct(it, from, directory_options::none, ec);
        // An error from opening or advancing the listing ends the loop and stays in `ec` for the
        // caller.
        for (directory_iterator const end; !failed(ec) && it != end;) {
            dir_itr_imp const& listing = *iterator_access::state(it).get();
            directory_entry const& entry = listing.m_dir_entry;
            file_status const st = links ? entry.get_symlink_status(ec) : entry.get_status(ec);
            if (failed(ec))
                return;
            // m_name_start is where the entry's own name begins in the joined path, so the name is
            // cut by position, without parsing the path.
            path const name(entry.path().native().substr(listing.m_name_start));
            // The entry and its directory are references into the iterator's state, so the
            // iterator may advance only after this call has returned. A nested directory recurses
            // here, one level of stack for each level of the tree.
            copy_known({entry.path(), listing.m_directory, name}, st, to / name, created, nested,
                       ec);
            if (failed(ec))
                return;
            directory_iterator_increment(it, ec);
        }
        return;
    }
    case file_type::symlink:
        // Tested first, so skipping wins over copying if both are set.
        if (has(options, copy_options::skip_symlinks))
            return;
        if (has(options, copy_options::copy_symlinks)) {
            copy_symlink(from, to, ec);
            return;
        }
        // Reached with create_symlinks alone: it keeps links from being followed but does not say
        // how to copy one.
        report(errors::not_supported, ec, copy_message, from, to);
        return;
    default:
        report(errors::not_supported, ec, copy_message, from, to);
        return;
    }
}

// Whether copying the directory `from` lists its entries into `to`.
bool copies_entries(copy_options options) noexcept {
    return !has(options, copy_options::create_symlinks) &&
           (options == copy_options::none || has(options, copy_options::recursive));
}

// Whether `to` is the directory `from` or lies below it, once both are
// resolved: copying would then list its own output, nesting copies until the
// names grow too long. Each existing directory on the way up from `to` is
// compared by identity, so links, case and other spellings do not hide it.
bool lies_within(path const& from, path const& to, system::error_code& local) {
    // Absolute first: a relative `to` of which nothing exists yet still lies
    // below the current directory.
    path const cur = current_path(&local);
    if (local)
        return false;
    path const absolute_to = absolute(to, cur, &local);
    if (local)
        return false;
    path up = weakly_canonical(absolute_to, &local);
    if (local)
        return false;
    for (;;) {
        system::error_code ignored;
        if (equivalent(up, from, &ignored))
            return true;
        // Up to the root: above it, a bare drive would be its current directory.
        path parent = up.parent_path();
        if (!up.has_relative_path() || parent.empty() ||
            parent.native().size() >= up.native().size())
            return false;
        up = std::move(parent);
    }
}

} // namespace

void copy(path const& from, path const& to, copy_options options, system::error_code* ec) {
    if (refuse_nul(ec, copy_message, from, to))
        return;
    file_status const from_st =
        follows_no_links(options) ? symlink_status(from, ec) : status(from, ec);
    if (failed(ec))
        return;
    if (from_st.type() == file_type::directory && copies_entries(options)) {
        system::error_code local;
        bool const within = lies_within(from, to, local);
        if (local) {
            report(local, ec, copy_message, from, to);
            return;
        }
        if (within) {
            report(std::errc::invalid_argument, ec, copy_message, from, to);
            return;
        }
    }
    copy_known({from, from.parent_path(), from.filename()}, from_st, to, false, options, ec);
}

} // namespace quill::filesystem::detail
