// A file system in memory behind the library's platform layer, for what a
// test cannot make on disk: symbolic links and junctions (Wine does not
// create them), other reparse points, locked files, missing link functions
// and failing calls. Every call is logged; a call chosen by its number can be
// made to fail with a chosen error, so that a test can fail each call of an
// operation in turn. Open handles are counted, so leaks show.
//
// The file system has one drive, c:, and follows the Windows rules the
// library relies on, with the Windows error numbers.
#ifndef QUILL_TESTS_FILESYSTEM_OPS_MEMORY_PLATFORM_HPP
#define QUILL_TESTS_FILESYSTEM_OPS_MEMORY_PLATFORM_HPP

#include "filesystem/platform/platform.hpp"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs_test {

namespace d = quill::filesystem::detail;
using d::call_result;
namespace flags = d::file_flags;

// resolve follows symlink and junction; other_reparse stays where it is, like a file or directory.
enum class node_kind { file, directory, symlink, junction, other_reparse };

// A plain value: moves and hard links copy it from one key of the tree to another, and the path is
// kept in the key, not here.
struct node {
    node_kind kind = node_kind::file;
    std::string content;
    // attributes_of adds the bits that follow from the kind, so those do not belong here.
    std::uint32_t extra_attributes = 0;     // read-only and the like
    // Taken as absolute when its second character is a colon, otherwise as relative to the
    // directory that holds the link.
    std::wstring target;                    // links and junctions
    // Decides which call removes the link: remove_directory when true, delete_file when false.
    bool directory_link = false;            // a symbolic link to a directory
    std::uint32_t tag = 0;                  // other reparse points
    // Changes what get_reparse_point hands out, while resolve still goes by `target`. A test can
    // so make the two disagree, for instance a link that opens but names itself.
    std::vector<unsigned char> raw_reparse; // replaces the reparse data when set
    // Attribute queries and opening then fail with a sharing violation, and deleting with access
    // denied.
    bool locked = false;                    // opened exclusively by someone else
    std::uint64_t creation_time = 0;
    std::uint64_t write_time = 0;
    std::uint32_t links = 1;
    // Given by make and reported as the file index. Hard links carry the same number, which is how
    // two names show as one file.
    std::uint32_t index = 0;

    // What a test compares to tell states apart.
    std::string signature() const {
        // Times, link count, index, tag and the directory flag of a link are left out, so a change
        // in those alone does not show in a snapshot.
        std::string s = std::to_string(int(kind)) + ':' + content + ':' +
                        std::to_string(extra_attributes) + ':' +
                        std::string(target.begin(), target.end());
        return s;
    }
};

namespace errors {
inline constexpr d::error_number access_denied = 5;
inline constexpr d::error_number not_same_device = 17;
inline constexpr d::error_number disk_full = 112;
inline constexpr d::error_number dir_not_empty = 145;
inline constexpr d::error_number directory_name_invalid = 267;
inline constexpr d::error_number not_a_reparse_point = 4390;
inline constexpr d::error_number cant_resolve_filename = 1921;
} // namespace errors

// An override first calls enter, where the call is logged and may fail before it has any effect,
// then finds its node through lookup or key. The interface makes the calls const, so the state
// they change is mutable. Nothing is locked: one thread at a time may use a platform.
class memory_platform final : public d::platform {
public:
    // The root has to exist from the start, or parent_exists would refuse to create anything
    // directly below c:\.
    memory_platform() { nodes[L"c:\\"] = make(node_kind::directory); }

    // Building the tree (paths are absolute, on c:).
    node& add_directory(std::wstring const& p) {
        // The building functions are neither logged nor counted, replace what stood at the path
        // and do not ask for its parent. The reference stays good until the node is erased, which
        // a move does too.
        return nodes[key(p)] = make(node_kind::directory);
    }
    node& add_file(std::wstring const& p, std::string content = {}) {
        node& n = nodes[key(p)] = make(node_kind::file);
        n.content = std::move(content);
        return n;
    }
    node& add_symlink(std::wstring const& p, std::wstring const& target, bool directory) {
        node& n = nodes[key(p)] = make(node_kind::symlink);
        // Stored as given and not looked up, so dangling links and cycles can be built.
        n.target = target;
        n.directory_link = directory;
        return n;
    }
    node& add_junction(std::wstring const& p, std::wstring const& target) {
        node& n = nodes[key(p)] = make(node_kind::junction);
        n.target = target;
        return n;
    }
    node& add_reparse_point(std::wstring const& p, std::uint32_t tag) {
        node& n = nodes[key(p)] = make(node_kind::other_reparse);
        n.tag = tag;
        return n;
    }
    node* find(std::wstring const& p) {
        // key follows links before the last element but not the last one, so a link is found as
        // itself. Unlike lookup, an empty name finds the current directory.
        auto const it = nodes.find(key(p));
        return it == nodes.end() ? nullptr : &it->second;
    }
    bool exists(std::wstring const& p) { return find(p) != nullptr; }

    // Every path and its signature, to compare states.
    std::map<std::wstring, std::string> snapshot() const {
        std::map<std::wstring, std::string> s;
        for (auto const& [p, n] : nodes)
            s[p] = n.signature();
        return s;
    }

    // Fault injection: call number `at` (counted from 1) fails with `error`.
    void fail_call(std::size_t at, d::error_number error) {
        // The count runs from the first call on this platform and is not reset here: when
        // call_count() is 7, the next call is number 8. Passing 0 disarms the injection, since the
        // counter is raised before it is compared.
        fail_at = at;
        fail_error = error;
    }
    // Every call of one name fails with `error`.
    void fail_every(std::string const& name, d::error_number error) {
        // Stays in force until another name is given, which replaces this one. The error is shared
        // with fail_call, so the one set last serves both. The name has to match the text given to
        // enter, such as "CreateFileW".
        failing_name = name;
        fail_error = error;
    }
    // The calls that can fail, made so far.
    std::size_t call_count() const { return counter; }
    // Longer than call_count() once something was closed: CloseHandle and FindClose are logged but
    // not counted, as they cannot fail.
    std::vector<std::string> const& calls() const { return log; }
    std::size_t open_handles() const { return handles.size() + searches.size(); }

    // False makes hard and symbolic links fail with not_supported.
    bool links_available = true;
    // False: symbolic link creation succeeds and makes nothing, as under Wine.
    bool symlinks_made = true;
    // Relative names are appended to it, so it must be absolute and begin with c:\. Mutable
    // because set_current_directory is const.
    mutable std::wstring current_directory = L"c:\\";
    // Other roots (a share, the device namespace, a drive the one drive
    // stands in for), each naming a directory of c: when a path starts
    // with it as written.
    std::map<std::wstring, std::wstring> roots;
    // Looked up by exact spelling, though Windows ignores the case of these names.
    std::map<std::wstring, std::wstring> environment;
    std::int32_t random_status = 0;
    // Counts the requests that got past the injected failure, including those answered with
    // random_status.
    mutable std::size_t random_calls = 0;
    d::disk_space disk{1000, 4000, 2000};

    // The platform.

    bool file_apis_are_ansi() const noexcept override { return true; }

    // Any code page is treated as one byte to one character. A result of 0 means no input or too
    // little room; there is no way to ask for the size needed.
    std::size_t multi_byte_to_wide(d::code_page, char const* from, std::size_t size, wchar_t* to,
                                   std::size_t room) const noexcept override {
        if (size > room)
            return 0;
        // Going through unsigned char keeps the byte 0xE9 at 0x00E9; a signed char would be
        // extended to 0xFFE9.
        for (std::size_t i = 0; i < size; ++i)
            to[i] = static_cast<unsigned char>(from[i]);
        return size;
    }
    std::size_t wide_to_multi_byte(d::code_page, wchar_t const* from, std::size_t size, char* to,
                                   std::size_t room) const noexcept override {
        if (size > room)
            return 0;
        // Keeps the low byte alone, so 0x0141 becomes 0x41, the letter A.
        for (std::size_t i = 0; i < size; ++i)
            to[i] = static_cast<char>(from[i]);
        return size;
    }
    call_result system_message(d::error_number ev, std::string& text) const override {
        // Appends to what the caller has in `text`, and ends in a line break as the system's
        // messages do. Not logged and not open to injection.
        text += "error " + std::to_string(ev) + ".\r\n";
        return call_result::success();
    }

    call_result get_file_attributes(wchar_t const* p,
                                    std::uint32_t& attributes) const noexcept override {
        // Set before anything can fail, so that each failing way out leaves the invalid value
        // behind.
        attributes = flags::invalid_attributes;
        if (auto f = enter("GetFileAttributesW"))
            return *f;
        // The last element is not followed: for a link these are the link's own attributes, with
        // the reparse bit, even when its target is missing.
        node const* n = lookup(p);
        if (!n)
            return missing(p);
        if (n->locked)
            return call_result::failure(d::errors::sharing_violation);
        attributes = attributes_of(*n);
        return call_result::success();
    }
    call_result get_file_attributes_ex(wchar_t const* p,
                                       d::file_attribute_data& data) const noexcept override {
        if (auto f = enter("GetFileAttributesExW"))
            return *f;
        node const* n = lookup(p);
        if (!n)
            return missing(p);
        if (n->locked)
            return call_result::failure(d::errors::sharing_violation);
        data.attributes = attributes_of(*n);
        data.creation_time = n->creation_time;
        data.last_write_time = n->write_time;
        // The size is handed out in two halves of 32 bits.
        data.size_high = std::uint32_t(n->content.size() >> 32);
        data.size_low = std::uint32_t(n->content.size());
        return call_result::success();
    }
    call_result set_file_attributes(wchar_t const* p,
                                    std::uint32_t attributes) const noexcept override {
        if (auto f = enter("SetFileAttributesW"))
            return *f;
        node* n = lookup(p);
        if (!n)
            return missing(p);
        // Of the bits given, the read-only one is kept and the rest dropped. Clearing it leaves 0,
        // which attributes_of reports as attribute_normal for a file.
        n->extra_attributes = attributes & flags::attribute_readonly;
        return call_result::success();
    }

    call_result create_file(wchar_t const* p, std::uint32_t access, std::uint32_t,
                            std::uint32_t disposition, std::uint32_t fl,
                            d::native_handle& handle) const noexcept override {
        // A null handle on failure; ids start above 0x100, so a handle that was opened is not
        // null.
        handle = nullptr;
        if (auto f = enter("CreateFileW"))
            return *f;
        // Opening is all this fake supports; files are made by add_file or copy_file.
        if (disposition != flags::open_existing)
            return call_result::failure(d::errors::invalid_parameter);
        std::wstring k = key(p);
        node const* n = lookup(p);
        if (!n)
            return missing(p);
        if (n->locked)
            return call_result::failure(d::errors::sharing_violation);
        // Without open_reparse_point the last element is followed as well, and a dangling link or
        // a cycle fails with the reason resolve left. With the flag, the link itself is opened,
        // which reading its reparse data needs.
        if (!(fl & flags::open_reparse_point)) {
            auto const resolved = resolve(k);
            if (!resolved)
                return call_result::failure(last_resolve_error);
            // Key and node must change together: the checks below and the handle have to refer to
            // the target.
            k = *resolved;
            n = &nodes.at(k);
        }
        // As on Windows, a directory opens only with backup_semantics. A link opened as itself has
        // another kind and passes.
        if (n->kind == node_kind::directory && !(fl & flags::backup_semantics))
            return call_result::failure(errors::access_denied);
        if ((access & flags::generic_write) &&
            (n->kind == node_kind::directory || (n->extra_attributes & flags::attribute_readonly)))
            return call_result::failure(errors::access_denied);
        std::uintptr_t const id = ++next_handle;
        // The handle remembers a path, not a node. Once the file is moved or deleted, by_handle
        // finds nothing for it and calls on it fail with 6, but it still counts as open until
        // closed.
        handles[id] = k;
        handle = reinterpret_cast<d::native_handle>(id);
        return call_result::success();
    }
    void close_handle(d::native_handle handle) const noexcept override {
        log.push_back("CloseHandle");
        // A handle that is unknown or already closed is ignored.
        handles.erase(reinterpret_cast<std::uintptr_t>(handle));
    }
    call_result get_file_information(d::native_handle handle,
                                     d::file_information& info) const noexcept override {
        if (auto f = enter("GetFileInformationByHandle"))
            return *f;
        node const* n = by_handle(handle);
        if (!n)
            return call_result::failure(6);
        info.attributes = attributes_of(*n);
        info.creation_time = n->creation_time;
        info.last_write_time = n->write_time;
        // One constant, since there is one volume; index_low alone tells files apart.
        info.volume_serial_number = 0x1234;
        info.size_high = std::uint32_t(n->content.size() >> 32);
        info.size_low = std::uint32_t(n->content.size());
        info.number_of_links = n->links;
        info.index_high = 0;
        info.index_low = n->index;
        return call_result::success();
    }
    call_result get_reparse_point(d::native_handle handle, void* buffer, std::size_t size,
                                  std::size_t& returned) const noexcept override {
        returned = 0;
        if (auto f = enter("DeviceIoControl"))
            return *f;
        node const* n = by_handle(handle);
        if (!n)
            return call_result::failure(6);
        // Empty for a file or a directory without raw data, which is how the next check knows that
        // this is no reparse point.
        std::vector<unsigned char> const data = reparse_data(*n);
        if (data.empty())
            return call_result::failure(errors::not_a_reparse_point);
        // All or nothing: a buffer that is too small gets no part of the data, and `returned`
        // stays 0.
        if (data.size() > size)
            return call_result::failure(234); // ERROR_MORE_DATA
        std::memcpy(buffer, data.data(), data.size());
        returned = data.size();
        return call_result::success();
    }
    // The second time, which no node keeps, is ignored. A null pointer means that the caller does
    // not want that value.
    call_result get_file_time(d::native_handle handle, std::uint64_t* creation, std::uint64_t*,
                              std::uint64_t* last_write) const noexcept override {
        if (auto f = enter("GetFileTime"))
            return *f;
        node const* n = by_handle(handle);
        if (!n)
            return call_result::failure(6);
        if (creation)
            *creation = n->creation_time;
        if (last_write)
            *last_write = n->write_time;
        return call_result::success();
    }
    call_result set_file_time(d::native_handle handle, std::uint64_t const* creation,
                              std::uint64_t const*,
                              std::uint64_t const* last_write) const noexcept override {
        if (auto f = enter("SetFileTime"))
            return *f;
        node* n = by_handle(handle);
        if (!n)
            return call_result::failure(6);
        // A null pointer leaves the time as it is, so one of the two can be set alone.
        if (creation)
            n->creation_time = *creation;
        if (last_write)
            n->write_time = *last_write;
        return call_result::success();
    }
    call_result set_file_pointer(d::native_handle handle,
                                 std::int64_t offset) const noexcept override {
        if (auto f = enter("SetFilePointerEx"))
            return *f;
        if (!by_handle(handle))
            return call_result::failure(6);
        // One position for the whole platform, counted from the start of the file and not tied to
        // the handle: set_end_of_file uses whatever was set last.
        pointer = offset;
        return call_result::success();
    }
    call_result set_end_of_file(d::native_handle handle) const noexcept override {
        if (auto f = enter("SetEndOfFile"))
            return *f;
        node* n = by_handle(handle);
        if (!n)
            return call_result::failure(6);
        // Cuts or extends: "hello" becomes "he" at position 2, and gains three zero bytes at
        // position 8.
        n->content.resize(static_cast<std::size_t>(pointer), '\0');
        return call_result::success();
    }

    call_result find_first_file(wchar_t const* pattern, d::find_data& data,
                                d::native_handle& handle) const noexcept override {
        handle = nullptr;
        if (auto f = enter("FindFirstFileW"))
            return *f;
        std::wstring dir = pattern;
        // A listing is all that is supported, so the pattern must end in a star, which is then
        // dropped: c:\a\* leaves c:\a\.
        if (dir.empty() || dir.back() != L'*')
            return call_result::failure(d::errors::invalid_name);
        dir.pop_back();
        // Must come before key, which would turn //h/s/ into the local path c:\h\s.
        if (is_network(dir.c_str()))
            return call_result::failure(d::errors::bad_netpath);
        // A bare star leaves an empty directory name, which stands for the current directory.
        std::wstring k = key(dir.empty() ? current_directory : dir);
        // A missing directory: the path is not found (a missing file would
        // be an empty listing).
        if (!lookup(k.c_str()))
            return call_result::failure(d::errors::path_not_found);
        // The directory may be reached through a link or junction; the listing then shows what the
        // target holds.
        auto const resolved = resolve(k);
        if (!resolved)
            return call_result::failure(last_resolve_error);
        if (nodes.at(*resolved).kind != node_kind::directory)
            return call_result::failure(errors::directory_name_invalid);
        search s;
        // These two come first, as on Windows, so even an empty directory has a first entry.
        s.names = {L".", L".."};
        s.directory = *resolved;
        // Picks the direct children. The root is its own parent and has to be excluded by name. It
        // also ends in a backslash while other directories do not: c:\a loses 3 characters below
        // c:\, and c:\a\b loses 5 below c:\a.
        for (auto const& [p, child] : nodes)
            if (parent_of(p) == *resolved && p != *resolved)
                s.names.push_back(p.substr(resolved->size() + (resolved->back() == L'\\' ? 0 : 1)));
        std::uintptr_t const id = ++next_handle;
        searches[id] = s;
        handle = reinterpret_cast<d::native_handle>(id);
        // Works on the stored search, not on `s`, because fill moves its position and
        // find_next_file goes on from there.
        fill(searches[id], data);
        return call_result::success();
    }
    call_result find_next_file(d::native_handle handle,
                               d::find_data& data) const noexcept override {
        if (auto f = enter("FindNextFileW"))
            return *f;
        auto const it = searches.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == searches.end())
            return call_result::failure(6);
        // The names were gathered when the search began, so a file added since does not appear.
        if (it->second.next >= it->second.names.size())
            return call_result::failure(d::errors::no_more_files);
        fill(it->second, data);
        return call_result::success();
    }
    void find_close(d::native_handle handle) const noexcept override {
        log.push_back("FindClose");
        searches.erase(reinterpret_cast<std::uintptr_t>(handle));
    }

    call_result copy_file(wchar_t const* from, wchar_t const* to,
                          bool fail_if_exists) const noexcept override {
        if (auto f = enter("CopyFileW"))
            return *f;
        // The source is followed to its target. lookup is asked too, because key would map an
        // empty or a network name onto c:, where it might exist.
        auto const source = resolve(key(from));
        if (!lookup(from) || !source)
            return missing(from);
        // A copy, not a reference: when `from` and `to` are the same file, the assignment below
        // replaces that very node before its content is read.
        node const src = nodes.at(*source);
        if (src.kind == node_kind::directory)
            return call_result::failure(errors::access_denied);
        if (!parent_exists(to))
            return call_result::failure(d::errors::path_not_found);
        if (node const* dest = lookup(to)) {
            if (fail_if_exists)
                return call_result::failure(d::errors::file_exists);
            if (dest->kind == node_kind::directory ||
                (dest->extra_attributes & flags::attribute_readonly))
                return call_result::failure(errors::access_denied);
        }
        // A new node with an index of its own and one link. Content, attributes and write time
        // come from the source, so a copy of a read-only file is read-only; the creation time
        // starts at 0.
        node& copy = nodes[key(to)] = make(node_kind::file);
        copy.content = src.content;
        copy.extra_attributes = src.extra_attributes;
        copy.write_time = src.write_time;
        return call_result::success();
    }
    call_result create_directory(wchar_t const* p) const noexcept override {
        if (auto f = enter("CreateDirectoryW"))
            return *f;
        return make_directory(p, nullptr);
    }
    call_result create_directory_ex(wchar_t const* template_directory,
                                    wchar_t const* p) const noexcept override {
        if (auto f = enter("CreateDirectoryExW"))
            return *f;
        // The template is looked up first, so its absence is reported even when the new directory
        // could not be made either.
        node const* t = lookup(template_directory);
        if (!t)
            return missing(template_directory);
        return make_directory(p, t);
    }
    call_result move_file_ex(wchar_t const* from, wchar_t const* to,
                             std::uint32_t fl) const noexcept override {
        if (auto f = enter("MoveFileExW"))
            return *f;
        std::wstring const kf = key(from), kt = key(to);
        // The last element is not followed, so moving a link moves the link and not its target.
        if (!nodes.count(kf))
            return missing(from);
        if (!parent_exists(to))
            return call_result::failure(d::errors::path_not_found);
        // A directory in the way is refused even with move_replace_existing; a file or a link is
        // replaced.
        if (nodes.count(kt)) {
            if (!(fl & flags::move_replace_existing))
                return call_result::failure(d::errors::already_exists);
            if (nodes.at(kt).kind == node_kind::directory)
                return call_result::failure(errors::access_denied);
        }
        // Moves the node and everything below it.
        std::map<std::wstring, node> moved;
        for (auto it = nodes.begin(); it != nodes.end();) {
            // The added backslash keeps a neighbour out: moving c:\a takes c:\a\b along but not
            // c:\ab.
            if (it->first == kf || it->first.rfind(kf + L"\\", 0) == 0) {
                // Swaps the front of the key: with c:\a moved to c:\n, c:\a\b\f.txt keeps the tail
                // \b\f.txt and becomes c:\n\b\f.txt.
                moved[kt + it->first.substr(kf.size())] = it->second;
                it = nodes.erase(it);
            } else {
                ++it;
            }
        }
        // Inserted after the loop is done; added while it runs, the new keys could be visited and
        // moved again.
        for (auto& [k, n] : moved)
            nodes[k] = n;
        return call_result::success();
    }
    call_result delete_file(wchar_t const* p) const noexcept override {
        if (auto f = enter("DeleteFileW"))
            return *f;
        std::wstring const k = key(p);
        auto const it = nodes.find(k);
        if (it == nodes.end())
            return missing(p);
        node const& n = it->second;
        // Junctions and links to directories count as directories here and have to go through
        // remove_directory.
        bool const directory = n.kind == node_kind::directory || n.kind == node_kind::junction ||
                               (n.kind == node_kind::symlink && n.directory_link);
        // Checked after the lookup, so a missing file is reported as missing and not as denied.
        if (directory || (n.extra_attributes & flags::attribute_readonly) || n.locked)
            return call_result::failure(errors::access_denied);
        nodes.erase(it);
        return call_result::success();
    }
    call_result remove_directory(wchar_t const* p) const noexcept override {
        if (auto f = enter("RemoveDirectoryW"))
            return *f;
        std::wstring const k = key(p);
        auto const it = nodes.find(k);
        if (it == nodes.end())
            return missing(p);
        node const& n = it->second;
        bool const directory = n.kind == node_kind::directory || n.kind == node_kind::junction ||
                               (n.kind == node_kind::symlink && n.directory_link);
        if (!directory)
            return call_result::failure(errors::directory_name_invalid);
        // A junction or a link goes by itself whatever its target holds; a real directory must
        // have no direct child.
        if (n.kind == node_kind::directory)
            for (auto const& [other, ignored] : nodes)
                if (parent_of(other) == k && other != k)
                    return call_result::failure(errors::dir_not_empty);
        nodes.erase(it);
        return call_result::success();
    }
    call_result create_hard_link(wchar_t const* new_link,
                                 wchar_t const* existing) const noexcept override {
        if (auto f = enter("CreateHardLinkW"))
            return *f;
        if (!links_available)
            return call_result::failure(d::errors::not_supported);
        node* n = lookup(existing);
        if (!n)
            return missing(existing);
        if (lookup(new_link))
            return call_result::failure(d::errors::already_exists);
        if (!parent_exists(new_link))
            return call_result::failure(d::errors::path_not_found);
        // Raised before the copy, so both names report the new count: 1 becomes 2 on each. The
        // copied index makes them the same file to get_file_information.
        ++n->links;
        nodes[key(new_link)] = *n;
        return call_result::success();
    }
    call_result create_symbolic_link(wchar_t const* new_link, wchar_t const* target,
                                     std::uint32_t fl) const noexcept override {
        if (auto f = enter("CreateSymbolicLinkW"))
            return *f;
        if (!links_available)
            return call_result::failure(d::errors::not_supported);
        if (lookup(new_link))
            return call_result::failure(d::errors::already_exists);
        if (!parent_exists(new_link))
            return call_result::failure(d::errors::path_not_found);
        // Placed after the checks, so a name that is taken or has no parent still fails in this
        // mode.
        if (!symlinks_made)
            return call_result::success();
        node& n = nodes[key(new_link)] = make(node_kind::symlink);
        // The target is not checked and may not exist.
        n.target = target;
        n.directory_link = (fl & flags::symbolic_link_directory) != 0;
        return call_result::success();
    }

    call_result get_current_directory(wchar_t* buffer, std::size_t size,
                                      std::size_t& length) const noexcept override {
        if (auto f = enter("GetCurrentDirectoryW"))
            return *f;
        return fill_text(current_directory, buffer, size, length);
    }
    call_result set_current_directory(wchar_t const* p) const noexcept override {
        if (auto f = enter("SetCurrentDirectoryW"))
            return *f;
        node const* n = lookup(p);
        if (!n)
            return missing(p);
        if (n->kind != node_kind::directory)
            return call_result::failure(errors::directory_name_invalid);
        // Stored in normal form: c:/a/./b is kept as c:\a\b.
        current_directory = key(p);
        return call_result::success();
    }
    call_result get_full_path_name(wchar_t const* p, wchar_t* buffer, std::size_t size,
                                   std::size_t& length) const noexcept override {
        if (auto f = enter("GetFullPathNameW"))
            return *f;
        // The name need not exist: with the current directory c:\x, y completes to c:\x\y.
        return fill_text(key(p), buffer, size, length);
    }
    call_result get_windows_directory(wchar_t* buffer, std::size_t size,
                                      std::size_t& length) const noexcept override {
        if (auto f = enter("GetWindowsDirectoryW"))
            return *f;
        return fill_text(L"c:\\windows", buffer, size, length);
    }
    call_result get_environment_variable(wchar_t const* name, wchar_t* buffer, std::size_t size,
                                         std::size_t& length) const noexcept override {
        // A variable set to an empty text succeeds with length 0 as well, so the result and not
        // the length tells unset from empty.
        length = 0;
        if (auto f = enter("GetEnvironmentVariableW"))
            return *f;
        auto const it = environment.find(name);
        if (it == environment.end())
            return call_result::failure(203); // ERROR_ENVVAR_NOT_FOUND
        return fill_text(it->second, buffer, size, length);
    }
    call_result get_disk_free_space(wchar_t const* p,
                                    d::disk_space& space) const noexcept override {
        if (auto f = enter("GetDiskFreeSpaceExW"))
            return *f;
        // Recorded before the lookup, so a test sees the path asked about even when it is missing.
        last_space_path = p;
        node const* n = lookup(p);
        if (!n)
            return missing(p);
        space = disk;
        return call_result::success();
    }
    std::int32_t random_bytes(void* buffer, std::size_t size) const noexcept override {
        // The interface returns a status and no call_result, so an injected failure turns into
        // this fixed status, whatever error was chosen.
        if (auto f = enter("BCryptGenRandom"))
            return static_cast<std::int32_t>(0xC0000001u);
        ++random_calls;
        if (random_status != 0)
            return random_status;
        auto* bytes = static_cast<unsigned char*>(buffer);
        // Both nibbles follow the position: 0x0F, 0x1E, 0x2D up to 0xF0 at index 15, then from the
        // start again. A test can so foresee each digit of a unique name.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(0x10 * (i % 16) + (15 - i % 16));
        return 0;
    }

    mutable std::wstring last_space_path;
    // Where in calls() the injected failure happened.
    mutable std::size_t failed_log_position = std::size_t(-1);

private:
    // One listing in progress: `next` is the index of the name that the coming fill returns.
    struct search {
        std::wstring directory;
        std::vector<std::wstring> names;
        std::size_t next = 0;
    };

    node make(node_kind kind) const {
        node n;
        n.kind = kind;
        // Raised first, so indexes start at 1 and are not given twice within one platform.
        n.index = ++next_index;
        return n;
    }

    // Where a path leads: links and junctions before its last element are
    // followed, as the system does.
    std::wstring key(std::wstring const& p) const { return physical(lexical_key(p)); }
    // Works down from the root: the parent is made physical, then resolved if it is a link, and
    // the name is put behind it unresolved. With c:\a\dir_link pointing to c:\a\b,
    // c:\a\dir_link\f.txt becomes c:\a\b\f.txt.
    std::wstring physical(std::wstring const& k) const {
        std::wstring const parent = parent_of(k);
        // The root is its own parent, which ends the recursion.
        if (parent == k)
            return k;
        std::wstring const name = k.substr(parent.size() + (parent.back() == L'\\' ? 0 : 1));
        std::wstring dir = physical(parent);
        // A parent that cannot be resolved stays as it is; the lookup that follows then finds
        // nothing and reports the path as missing.
        if (auto const r = resolve(dir))
            dir = *r;
        return dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
    }

    // The absolute, backslashed form without "." and "..", c: for the drive.
    std::wstring lexical_key(std::wstring p) const {
        // Compared before the slashes are turned, so a root matches as written: d: does, D: does
        // not. The first match in map order is applied and no other.
        for (auto const& [root, directory] : roots)
            if (p.compare(0, root.size(), root) == 0) {
                p = directory + L"\\" + p.substr(root.size());
                break;
            }
        // The long-path prefix (backslashes only) asks for the rest as it stands.
        if (p.compare(0, 4, L"\\\\?\\") == 0)
            p.erase(0, 4);
        // Must follow the prefix test, or //?/ would pass for the long-path prefix too.
        for (auto& c : p)
            if (c == L'/')
                c = L'\\';
        // Takes a drive without a backslash: with c:\x current, c:foo becomes c:\x\foo. The next
        // branch sends \foo to c:\foo and foo to c:\x\foo.
        if (p.size() >= 2 && p[1] == L':' && (p.size() == 2 || p[2] != L'\\'))
            p = current_directory + L"\\" + p.substr(2);
        else if (p.empty() || (p.size() < 2 || p[1] != L':'))
            p = (p.size() && p[0] == L'\\') ? L"c:" + p : current_directory + L"\\" + p;
        std::vector<std::wstring> parts;
        // Skips the drive and its backslash.
        std::size_t pos = 3;
        // Without a further backslash `next` is the length, so `pos` ends one past it and the loop
        // stops.
        while (pos <= p.size()) {
            std::size_t const next = std::min(p.find(L'\\', pos), p.size());
            std::wstring const part = p.substr(pos, next - pos);
            // Taken back on the text before links are followed, so link\.. is the directory
            // holding the link. At the root it has no effect: c:\..\a is c:\a.
            if (part == L"..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != L".") {
                parts.push_back(part);
            }
            pos = next + 1;
        }
        // The drive is written anew, so C:/x and c:\x give one key. The other elements keep their
        // case, and the tree tells them apart by it.
        std::wstring result = L"c:\\";
        for (std::size_t i = 0; i < parts.size(); ++i)
            result += (i ? L"\\" : L"") + parts[i];
        return result;
    }
    // Expects a key in normal form. The parent of c:\a\b is c:\a, while that of c:\a keeps its
    // backslash, c:\.
    static std::wstring parent_of(std::wstring const& k) {
        if (k.size() <= 3)
            return k;
        std::size_t const slash = k.rfind(L'\\');
        return slash <= 2 ? k.substr(0, 3) : k.substr(0, slash);
    }

    // The one drive is all there is: a network name ("//h/s", also "//")
    // is not found, unless it is one of the roots.
    bool is_network(wchar_t const* p) const {
        auto const sep = [](wchar_t c) { return c == L'/' || c == L'\\'; };
        for (auto const& root : roots)
            if (std::wcsncmp(p, root.first.c_str(), root.first.size()) == 0)
                return false;
        // For a name of one character the terminator at p[1] ends the test before p[2] is read.
        // The question mark lets the long-path prefix through.
        return sep(p[0]) && sep(p[1]) && p[2] != L'?';
    }
    // An empty name is no file (the system reports its path not found), not
    // the current directory.
    node* lookup(wchar_t const* p) const {
        // key always yields some path on c:, so names that must not be found there are turned away
        // first.
        if (is_network(p) || !*p)
            return nullptr;
        auto const it = nodes.find(key(p));
        return it == nodes.end() ? nullptr : &it->second;
    }
    bool parent_exists(wchar_t const* p) const {
        // An empty name has no parent here, so missing reports its path as not found.
        if (!*p)
            return false;
        auto const it = nodes.find(parent_of(key(p)));
        return it != nodes.end() && it->second.kind == node_kind::directory;
    }
    call_result missing(wchar_t const* p) const {
        if (is_network(p))
            return call_result::failure(d::errors::bad_netpath);
        // With c:\a present, c:\a\no gives file_not_found; c:\no\x gives path_not_found, as even
        // its directory is missing.
        return call_result::failure(parent_exists(p) ? d::errors::file_not_found
                                                     : d::errors::path_not_found);
    }
    // Null for a handle that was closed and for one whose file is gone from its path. Callers
    // answer both with error 6.
    node* by_handle(d::native_handle handle) const {
        auto const it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == handles.end())
            return nullptr;
        auto const n = nodes.find(it->second);
        return n == nodes.end() ? nullptr : &n->second;
    }

    // Follows links and junctions from `k` to what they name.
    std::optional<std::wstring> resolve(std::wstring k) const {
        // Each link costs a round and so does the place it ends at, so a chain of up to 31 links
        // resolves. A cycle uses up the rounds and fails below.
        for (int hops = 0; hops < 32; ++hops) {
            auto const it = nodes.find(k);
            if (it == nodes.end()) {
                // The empty result cannot carry a reason, so it is left in this member; callers
                // read it right after the failure, before another resolve can change it.
                last_resolve_error = d::errors::file_not_found;
                return std::nullopt;
            }
            node const& n = it->second;
            if (n.kind != node_kind::symlink && n.kind != node_kind::junction)
                return k;
            std::wstring const& t = n.target;
            bool const absolute = t.size() >= 2 && t[1] == L':';
            // A relative target starts at the link's directory: b\f.txt in c:\a\rel_link leads to
            // c:\a\b\f.txt. key also follows links inside the target, so the next round has just
            // the last element to look at.
            k = key(absolute ? t : parent_of(k) + L"\\" + t);
        }
        last_resolve_error = errors::cant_resolve_filename;
        return std::nullopt;
    }

    static std::uint32_t attributes_of(node const& n) {
        std::uint32_t a = n.extra_attributes;
        switch (n.kind) {
        case node_kind::file:
            // attribute_normal stands alone, so it is reported when no other bit is set.
            return a ? a : flags::attribute_normal;
        case node_kind::directory:
            return a | flags::attribute_directory;
        case node_kind::symlink:
            return a | flags::attribute_reparse_point |
                   (n.directory_link ? flags::attribute_directory : 0);
        case node_kind::junction:
            return a | flags::attribute_reparse_point | flags::attribute_directory;
        case node_kind::other_reparse:
            return a | flags::attribute_reparse_point;
        }
        return a;
    }

    // Low byte first, as Windows stores it, whatever the machine running the test does. The buffer
    // must already reach past at + 1.
    static void put16(std::vector<unsigned char>& b, std::size_t at, std::size_t v) {
        b[at] = static_cast<unsigned char>(v);
        b[at + 1] = static_cast<unsigned char>(v >> 8);
    }
    static void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }

    // The REPARSE_DATA_BUFFER of a reparse point: the substitute name first,
    // then the print name.
    static std::vector<unsigned char> reparse_data(node const& n) {
        if (!n.raw_reparse.empty())
            return n.raw_reparse;
        std::vector<unsigned char> b;
        // A header with the tag alone and a data length of 0.
        if (n.kind == node_kind::other_reparse) {
            b.assign(8, 0);
            put32(b, 0, n.tag);
            return b;
        }
        if (n.kind != node_kind::symlink && n.kind != node_kind::junction)
            return b;
        bool const link = n.kind == node_kind::symlink;
        // A symbolic link has four bytes more than a junction before the names; they stay 0 here.
        std::size_t const header = link ? 20 : 16;
        std::wstring const print = n.target;
        std::wstring const substitute = L"\\??\\" + n.target;
        std::size_t const text = 2 * (substitute.size() + print.size());
        b.assign(header + text, 0);
        put32(b, 0, link ? flags::reparse_tag_symlink : flags::reparse_tag_mount_point);
        // The length field leaves out the first 8 bytes. For a link to b\f.txt the names take 22
        // and 14 bytes, the buffer has 20 + 36 = 56, and the field says 48.
        put16(b, 4, b.size() - 8);
        put16(b, 8, 0);
        put16(b, 10, 2 * substitute.size());
        // Offsets count from the end of the header: the print name starts where the substitute
        // name stops, at 22 in the example.
        put16(b, 12, 2 * substitute.size());
        put16(b, 14, 2 * print.size());
        std::size_t at = header;
        for (wchar_t c : substitute + print) {
            put16(b, at, static_cast<std::size_t>(c));
            at += 2;
        }
        return b;
    }

    void fill(search& s, d::find_data& data) const {
        // The caller makes sure that a name is left. The first call needs no check, as "." is
        // there in any search.
        std::wstring const& name = s.names[s.next++];
        data = d::find_data();
        // Both dot entries are described by the listed directory itself, even "..".
        std::wstring const k =
            name == L"." || name == L".." ? s.directory : key(s.directory + L"\\" + name);
        // The entry must still exist when its turn comes, since at() throws for a key that is
        // gone.
        node const& n = nodes.at(k);
        data.attributes = attributes_of(n);
        data.size_low = std::uint32_t(n.content.size());
        data.last_write_time = n.write_time;
        data.reparse_tag = n.kind == node_kind::symlink    ? flags::reparse_tag_symlink
                           : n.kind == node_kind::junction ? flags::reparse_tag_mount_point
                                                           : n.tag;
        // copy writes no terminator; the last place is held back for the zero that the reset above
        // provides.
        name.copy(data.name, d::find_data::name_capacity - 1);
    }

    static call_result fill_text(std::wstring const& text, wchar_t* buffer, std::size_t size,
                                 std::size_t& length) {
        // Follows the Windows convention: text that fits returns its length without the
        // terminator, text that does not returns the room needed with it, and the buffer is
        // untouched. For c:\x, a size of 4 gives 5 and a size of 5 gives 4, so a length above the
        // size means that the caller has to try again.
        if (size <= text.size()) {
            length = text.size() + 1;
            return call_result::success();
        }
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        length = text.size();
        return call_result::success();
    }

    call_result make_directory(wchar_t const* p, node const* model) const {
        // Tested before the parent, and without following a link at the end, so a dangling link
        // also counts as existing.
        if (lookup(p))
            return call_result::failure(d::errors::already_exists);
        if (!parent_exists(p))
            return call_result::failure(d::errors::path_not_found);
        node& n = nodes[key(p)] = make(node_kind::directory);
        if (model)
            n.extra_attributes = model->extra_attributes;
        return call_result::success();
    }

    // Logs a call; the injected failure, when this call is the chosen one.
    std::optional<call_result> enter(char const* name) const {
        // Logged before the test, so a call that is made to fail appears in calls() too.
        log.push_back(name);
        // The counter stands first so that it is raised on each call, even when the name alone
        // decides the failure.
        if (++counter == fail_at || failing_name == name) {
            failed_log_position = log.size() - 1;
            return call_result::failure(fail_error);
        }
        return std::nullopt;
    }

    // Keys are physical paths as key returns them, without a trailing backslash except for the
    // root. Their order makes the order of a listing predictable.
    mutable std::map<std::wstring, node> nodes;
    mutable std::map<std::uintptr_t, std::wstring> handles;
    mutable std::map<std::uintptr_t, search> searches;
    // Shared by files and searches, so an id of one kind cannot be mistaken for the other.
    mutable std::uintptr_t next_handle = 0x100;
    mutable std::uint32_t next_index = 0;
    mutable std::int64_t pointer = 0;
    mutable d::error_number last_resolve_error = 0;
    mutable std::vector<std::string> log;
    mutable std::size_t counter = 0;
    std::size_t fail_at = 0;
    std::string failing_name;
    d::error_number fail_error = 0;
};

// Installs a platform for the life of a scope.
class platform_scope {
public:
    // Keeps the address, so the platform must outlive the scope. Scopes may nest if they end in
    // reverse order, since each puts back the one it found.
    explicit platform_scope(d::platform const& p) : previous(d::replace_platform(&p)) {}
    // A copy would put the previous platform back a second time, perhaps over one installed since.
    platform_scope(platform_scope const&) = delete;
    platform_scope& operator=(platform_scope const&) = delete;
    ~platform_scope() { d::replace_platform(previous); }

private:
    d::platform const* previous;
};

} // namespace fs_test

#endif
