// Listing one directory, and walking a tree with a stack of listings.
#include "filesystem/file_type_rules.hpp"
#include "filesystem/filetime.hpp"
#include "filesystem/name_check.hpp"
#include "filesystem/path_parsing.hpp"
#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/directory.hpp>

#include <climits>
#include <new>
#include <string>

namespace quill::filesystem::detail {

namespace {

char const construct_message[] = "quill::filesystem::directory_iterator::construct";
char const increment_message[] = "quill::filesystem::directory_iterator::operator++";
char const recursive_increment_message[] =
    "filesystem::recursive_directory_iterator increment error";
char const pop_message[] = "quill::filesystem::recursive_directory_iterator::pop";
char const refresh_message[] = "quill::filesystem::directory_entry::refresh";

bool is_dot_or_dot_dot(wchar_t const* name) noexcept {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The listing's name, terminated even when the platform filled every unit.
wchar_t const* terminated_name(find_data& data) noexcept {
    data.name[find_data::name_capacity - 1] = 0;
    return data.name;
}

// An entry's statuses, size and time from the attributes, size and time of a
// listing or an attribute query. Reparse points are left unknown, to be
// looked up when asked (the data describes the link, not its target); the
// rest is known without a system call. The permission rule reads only the
// path's end, so the joined path serves.
void fill_entry(directory_entry& entry, std::uint32_t attributes, std::uint32_t size_high,
                std::uint32_t size_low, std::uint64_t last_write_time) {
    using access = directory_entry_access;
    if (attributes & file_flags::attribute_reparse_point) {
        access::set_statuses(entry, file_status(file_type::none, perms::unknown));
        access::set_size_and_time(entry, access::unknown_size, access::unknown_time);
        return;
    }
    path const& p = access::path(entry);
    file_type const type = type_from_attributes(p, attributes);
    access::set_statuses(entry, file_status(type, make_permissions(p, attributes)));
    // A directory has no size: file_size() reports that as file_size(p) does.
    access::set_size_and_time(entry,
                              type == file_type::regular
                                  ? (std::uintmax_t{size_high} << 32) | size_low
                                  : access::unknown_size,
                              to_seconds(last_write_time));
}

// Where the directory part of an entry's text[0, size) ends: the separators
// it ended with (or a join put after it) go, as cutting the file name off
// would take them, but never the root directory, the two separators of a
// bare network prefix, nor one after a colon (joined to the colon, a name
// would become a drive-relative path or a stream).
std::size_t directory_end(std::wstring const& text, std::size_t size) noexcept {
    std::size_t const root_dir = find_root_directory(text, size);
    bool const network =
        root_dir == npos && size >= 2 && is_separator(text[0]) && is_separator(text[1]);
    std::size_t const floor = network ? 2 : 0;
    std::size_t end = size;
    while (end > floor && end - 1 != root_dir && is_separator(text[end - 1]) &&
           !(end >= 2 && text[end - 2] == L':'))
        --end;
    return end;
}

// The entry for a listed name: the listed directory joined with the name,
// `p` itself for the first entry and `imp.m_directory` for the others.
void set_entry(dir_itr_imp& imp, find_data& data, path const& directory) {
    wchar_t const* const name = terminated_name(data);
    path& p = directory_entry_access::path(imp.m_dir_entry);
    p = directory; // reuses the entry's buffer
    p /= name;
    imp.m_name_start = p.native().size() - std::char_traits<wchar_t>::length(name);
    fill_entry(imp.m_dir_entry, data.attributes, data.size_high, data.size_low,
               data.last_write_time);
}

bool is_permission_denied(error_number e) noexcept {
    return system_error_code(e) == std::errc::permission_denied;
}

} // namespace

void directory_entry_refresh(directory_entry& entry, system::error_code* ec) {
    using access = directory_entry_access;
    path const& p = access::path(entry);
    // Nothing stale survives a failure, thrown or not.
    access::set_statuses(entry, file_status(file_type::none, perms::unknown));
    access::set_size_and_time(entry, access::unknown_size, access::unknown_time);
    if (refuse_nul(ec, refresh_message, p))
        return;
    if (ec)
        ec->clear();
    // One query gives what a listing gives: attributes, size and time.
    file_attribute_data data;
    if (auto const r = os().get_file_attributes_ex(p.c_str(), data); !r) {
        access::set_statuses(entry, status_failure(p, r.error(), ec));
        return;
    }
    fill_entry(entry, data.attributes, data.size_high, data.size_low, data.last_write_time);
}

error_code dir_itr_close(void*& handle) noexcept {
    if (handle) {
        os().find_close(handle);
        handle = nullptr;
    }
    return error_code();
}

void dir_itr_release(dir_itr_imp* imp) noexcept {
    dir_itr_close(imp->m_handle);
    delete imp;
}

void directory_iterator_construct(directory_iterator& it, path const& p, directory_options options,
                                  system::error_code* ec) {
    if (refuse_nul(ec, construct_message, p))
        return;
    if (p.empty()) {
        report(errors::path_not_found, ec, construct_message, p);
        return;
    }
    if (ec)
        ec->clear();
    dir_itr_imp* raw = ec ? new (std::nothrow) dir_itr_imp : new dir_itr_imp;
    if (!raw) {
        *ec = system::make_error_code(std::errc::not_enough_memory);
        return;
    }
    shared_state<dir_itr_imp, &dir_itr_release> state(raw);

    path::string_type pattern = p.native();
    wchar_t const last = pattern.back();
    if (last != L'/' && last != L'\\' && last != L':')
        pattern += L'\\';
    pattern += L'*';

    find_data data;
    native_handle handle = nullptr;
    if (auto const r = os().find_first_file(pattern.c_str(), data, handle); !r) {
        error_number const e = r.error();
        if (e == errors::file_not_found || e == errors::no_more_files)
            return;
        if ((options & directory_options::skip_permission_denied) != directory_options::none &&
            is_permission_denied(e))
            return;
        report(e, ec, construct_message, p);
        return;
    }
    state->m_handle = handle;
    set_entry(*state.get(), data, p);
    path::string_type const& first = directory_entry_access::path(state->m_dir_entry).native();
    state->m_directory = first.substr(0, directory_end(first, state->m_name_start));
    iterator_access::state(it) = std::move(state);
    if (is_dot_or_dot_dot(data.name))
        directory_iterator_increment(it, ec);
}

void directory_iterator_increment(directory_iterator& it, system::error_code* ec) {
    if (ec)
        ec->clear();
    if (it == directory_iterator())
        return; // an end iterator stays at the end
    dir_itr_imp& imp = *iterator_access::state(it).get();
    find_data data;
    for (;;) {
        if (auto const r = os().find_next_file(imp.m_handle, data); !r) {
            error_number e = r.error();
            dir_itr_close(imp.m_handle);
            if (e == errors::no_more_files)
                e = 0;
            if (e != 0) {
                report(e, ec, increment_message, imp.m_directory);
            }
            return;
        }
        if (!is_dot_or_dot_dot(terminated_name(data)))
            break;
    }
    set_entry(imp, data, imp.m_directory);
}

// The recursive walk.

void recur_dir_itr_release(recur_dir_itr_imp* imp) noexcept {
    delete imp;
}

namespace {

bool has(directory_options options, directory_options bits) noexcept {
    return (options & bits) != directory_options::none;
}

// Leaves exhausted levels after an error: drops the top, then advances each
// new top (its errors ignored) until one has an entry left.
void recover(recur_dir_itr_imp& imp) {
    if (!imp.m_stack.empty())
        imp.m_stack.pop_back();
    while (!imp.m_stack.empty()) {
        system::error_code ignored;
        directory_iterator_increment(imp.m_stack.back(), &ignored);
        if (!ignored && imp.m_stack.back() != directory_iterator())
            return;
        imp.m_stack.pop_back();
    }
}

// Advances the top level and drops exhausted ones. False on an error.
bool advance(recur_dir_itr_imp& imp, system::error_code& e) {
    while (!imp.m_stack.empty()) {
        directory_iterator_increment(imp.m_stack.back(), &e);
        if (e)
            return false;
        if (imp.m_stack.back() != directory_iterator())
            return true;
        imp.m_stack.pop_back();
    }
    return true;
}

} // namespace

void recursive_directory_iterator_construct(recursive_directory_iterator& it, path const& p,
                                            directory_options options, system::error_code* ec) {
    if (ec)
        ec->clear();
    directory_iterator first;
    directory_iterator_construct(first, p, options, ec);
    if ((ec && *ec) || first == directory_iterator())
        return;
    recur_dir_itr_imp* raw = ec ? new (std::nothrow) recur_dir_itr_imp : new recur_dir_itr_imp;
    if (!raw) {
        *ec = system::make_error_code(std::errc::not_enough_memory);
        return;
    }
    shared_state<recur_dir_itr_imp, &recur_dir_itr_release> state(raw);
    state->m_options = options;
    try {
        state->m_stack.push_back(std::move(first));
    } catch (std::bad_alloc const&) {
        if (!ec)
            throw;
        *ec = system::make_error_code(std::errc::not_enough_memory);
        return;
    }
    iterator_access::state(it) = std::move(state);
}

void recursive_directory_iterator_increment(recursive_directory_iterator& it,
                                            system::error_code* ec) {
    if (ec)
        ec->clear();
    if (it == recursive_directory_iterator())
        return; // an end iterator stays at the end
    recur_dir_itr_imp& imp = *iterator_access::state(it).get();
    system::error_code e;
    bool top_not_advanced = false;
    auto const fail = [&] {
        if (has(imp.m_options, directory_options::pop_on_error)) {
            bool recovered = false;
            if (top_not_advanced) {
                system::error_code local;
                directory_iterator_increment(imp.m_stack.back(), &local);
                recovered = !local && imp.m_stack.back() != directory_iterator();
            }
            if (!recovered)
                recover(imp);
        } else {
            imp.m_stack.clear();
        }
        report(e, ec, recursive_increment_message);
    };

    if (has(imp.m_options, directory_options::no_recursion_pending)) {
        imp.m_options &= ~directory_options::no_recursion_pending;
    } else {
        directory_entry const& entry = *imp.m_stack.back();
        bool const follow = has(imp.m_options, directory_options::follow_directory_symlink);
        bool const skip_dangling = has(imp.m_options, directory_options::skip_dangling_symlinks);
        file_status link_st;
        bool link_known = false;
        if (!follow || skip_dangling) {
            link_st = entry.get_symlink_status(&e);
            if (e)
                return fail();
            link_known = true;
            if (link_st.type() == file_type::symlink && !follow) {
                if (!advance(imp, e))
                    return fail();
                return;
            }
        }
        file_status const st = entry.get_status(&e);
        if (e) {
            if (e == std::errc::no_such_file_or_directory && follow && skip_dangling &&
                link_known && link_st.type() == file_type::symlink) {
                e.clear();
                if (!advance(imp, e))
                    return fail();
                return;
            }
            return fail();
        }
        if (st.type() == file_type::directory) {
            if (imp.m_stack.size() - 1 >= static_cast<std::size_t>(INT_MAX)) {
                e = system::make_error_code(std::errc::value_too_large);
                top_not_advanced = true;
                return fail();
            }
            directory_iterator next;
            directory_iterator_construct(next, entry.path(), imp.m_options, &e);
            if (e)
                return fail();
            if (next != directory_iterator()) {
                try {
                    imp.m_stack.push_back(std::move(next));
                } catch (std::bad_alloc const&) {
                    e = system::make_error_code(std::errc::not_enough_memory);
                    return fail();
                }
                return;
            }
        }
    }
    if (!advance(imp, e))
        return fail();
}

void recursive_directory_iterator_pop(recursive_directory_iterator& it, system::error_code* ec) {
    if (ec)
        ec->clear();
    if (it == recursive_directory_iterator())
        return;
    recur_dir_itr_imp& imp = *iterator_access::state(it).get();
    if (!imp.m_stack.empty())
        imp.m_stack.pop_back();
    while (!imp.m_stack.empty()) {
        system::error_code e;
        directory_iterator_increment(imp.m_stack.back(), &e);
        if (!e) {
            if (imp.m_stack.back() != directory_iterator())
                return;
            imp.m_stack.pop_back();
            continue;
        }
        if (has(imp.m_options, directory_options::pop_on_error))
            recover(imp);
        else
            imp.m_stack.clear();
        report(e, ec, pop_message);
        return;
    }
}

} // namespace quill::filesystem::detail
