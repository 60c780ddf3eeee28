// The read-only queries: link targets, sizes, identity, times, space and the
// process's directories.
#include "filesystem/filetime.hpp"
#include "filesystem/handle_guard.hpp"
#include "filesystem/name_check.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/operations.hpp>

#include <cstring>
#include <mutex>

namespace quill::filesystem::detail {

namespace {

// The failure value of the queries that return a number. It reaches a caller that passed an error
// code; without one, the failure is thrown.
constexpr std::uintmax_t all_ones = ~std::uintmax_t{0};
// The system's error for reparse data that does not hold what it claims.
constexpr error_number invalid_reparse_data = 4392;

// Copying with memcpy reads the value in the machine's byte order without treating the byte buffer
// as 16-bit objects. The caller must make sure that both bytes lie inside the buffer.
std::uint16_t read_u16(unsigned char const* p) noexcept {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// Opens the link itself, fetches its reparse data and decodes the print name stored there. The
// result is that text as it stands: it is not resolved against the link's directory, and its
// target need not exist.
path read_symlink(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::read_symlink";
    if (refuse_nul(ec, message, p))
        return path();
    handle_guard guard;
    // The open_reparse_point flag keeps the open from following the link, and backup_semantics
    // lets it open directories, which mount points and directory links are.
    if (auto const r = os().create_file(
            p.c_str(), 0, file_flags::share_all, file_flags::open_existing,
            file_flags::backup_semantics | file_flags::open_reparse_point, guard.m_handle);
        !r && r.error() != 0) {
        report(r.error(), ec, message, p);
        return path();
    }
    alignas(8) unsigned char buffer[file_flags::max_reparse_data_size];
    std::size_t returned = 0;
    if (auto const r = os().get_reparse_point(guard.m_handle, buffer, sizeof buffer, returned);
        !r && r.error() != 0) {
        report(r.error(), ec, message, p);
        return path();
    }
    // Clamping the count means that a later check against returned is also a check against the end
    // of the buffer.
    returned = returned > sizeof buffer ? sizeof buffer : returned;
    std::uint32_t tag = 0;
    if (returned >= 4)
        std::memcpy(&tag, buffer, sizeof tag);
    // Both layouts begin with an 8-byte header and four 16-bit fields, so a mount point's names
    // start at byte 16. A symbolic link has 4 more bytes of flags before its names, hence 20.
    std::size_t text_start;
    if (tag == file_flags::reparse_tag_mount_point) {
        text_start = 16;
    } else if (tag == file_flags::reparse_tag_symlink) {
        text_start = 20;
    } else {
        report(errors::not_supported, ec, "Unknown ReparseTag in quill::filesystem::read_symlink",
               p);
        return path();
    }
    // The print name, in bytes after the header; reparse data is outside
    // input, so the name must lie inside what the system returned.
    if (returned < text_start) {
        report(invalid_reparse_data, ec, message, p);
        return path();
    }
    // Both fields are byte counts, and the offset is relative to text_start. They end at byte 16,
    // so the size check above already covers these two reads.
    std::size_t const offset = read_u16(buffer + 12);
    std::size_t const length = read_u16(buffer + 14);
    // Both ends are rounded down to whole 16-bit units. In a symbolic link, offset 8 and length 10
    // give 28 and 38, so 5 characters; offset 3 and length 4 give 22 and 26, so 2.
    std::size_t const first = text_start + (offset & ~std::size_t{1});
    std::size_t const last = text_start + ((offset + length) & ~std::size_t{1});
    if (last > returned || first > last) {
        report(invalid_reparse_data, ec, message, p);
        return path();
    }
    path::string_type name((last - first) / 2, L'\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<wchar_t>(read_u16(buffer + first + 2 * i));
    if (ec)
        ec->clear();
    return path(std::move(name));
}

std::uintmax_t file_size(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::file_size";
    if (refuse_nul(ec, message, p))
        return all_ones;
    if (ec)
        ec->clear();
    file_attribute_data data;
    if (auto const r = os().get_file_attributes_ex(p.c_str(), data); !r) {
        report(r.error(), ec, message, p);
        return all_ones;
    }
    if (data.attributes & file_flags::attribute_directory) {
        report(errors::not_supported, ec, message, p);
        return all_ones;
    }
    // The high half is widened first, because a 32-bit value cannot be shifted by 32. A high half
    // of 1 and a low half of 5 give 4294967301.
    return (std::uintmax_t{data.size_high} << 32) | data.size_low;
}

std::uintmax_t hard_link_count(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::hard_link_count";
    if (refuse_nul(ec, message, p))
        return all_ones;
    if (ec)
        ec->clear();
    handle_guard guard;
    file_information info;
    call_result r = open_for_query(p, guard);
    // Runs only after a successful open, so r holds the error of whichever step failed and the
    // single test below covers both.
    if (r)
        r = os().get_file_information(guard.m_handle, info);
    if (!r) {
        report(r.error(), ec, message, p);
        return all_ones;
    }
    return info.number_of_links;
}

bool equivalent(path const& p1, path const& p2, system::error_code* ec) {
    char const* const message = "quill::filesystem::equivalent";
    if (refuse_nul(ec, message, p1, p2))
        return false;
    if (ec)
        ec->clear();
    handle_guard h1, h2;
    // Both opens are tried before either result is judged. Two failures report the second path's
    // error; one failure means that the paths cannot be shown to name the same file, and gives
    // false without an error.
    call_result const r1 = open_for_query(p1, h1);
    call_result const r2 = open_for_query(p2, h2);
    if (!r1 && !r2) {
        report(r2.error(), ec, message, p1, p2);
        return false;
    }
    if (!r1 || !r2)
        return false;
    file_information i1, i2;
    if (auto const r = os().get_file_information(h2.m_handle, i2); !r) {
        report(r.error(), ec, message, p1, p2);
        return false;
    }
    if (auto const r = os().get_file_information(h1.m_handle, i1); !r) {
        report(r.error(), ec, message, p1, p2);
        return false;
    }
    // The volume serial number and the file index identify the file; size and write time must
    // agree as well. Both guards hold their handles until the comparison is done, since an index
    // is dependable only while the file is open.
    return i1.volume_serial_number == i2.volume_serial_number && i1.index_high == i2.index_high &&
           i1.index_low == i2.index_low && i1.size_high == i2.size_high &&
           i1.size_low == i2.size_low && i1.last_write_time == i2.last_write_time;
}

bool is_empty(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::is_empty";
    if (refuse_nul(ec, message, p))
        return false;
    if (ec)
        ec->clear();
    file_attribute_data data;
    if (auto const r = os().get_file_attributes_ex(p.c_str(), data); !r) {
        report(r.error(), ec, message, p);
        return false;
    }
    if (!(data.attributes & file_flags::attribute_directory))
        return data.size_high == 0 && data.size_low == 0;
    // A default-constructed iterator is the end iterator, so a freshly constructed one that equals
    // it has no entries to give.
    directory_iterator it;
    directory_iterator_construct(it, p, directory_options::none, ec);
    // A directory that cannot be listed is not known to be empty.
    return (!ec || !*ec) && it == directory_iterator();
}

namespace {

std::time_t file_time(path const& p, bool creation, system::error_code* ec) {
    char const* const message =
        creation ? "quill::filesystem::creation_time" : "quill::filesystem::last_write_time";
    if (refuse_nul(ec, message, p))
        return error_time;
    if (ec)
        ec->clear();
    handle_guard guard;
    std::uint64_t t = 0;
    // The time query takes its outputs in the order creation, access, write. The slot that is
    // wanted gets &t and the others get null.
    call_result r = open_for_query(p, guard);
    if (r)
        r = os().get_file_time(guard.m_handle, creation ? &t : nullptr, nullptr,
                               creation ? nullptr : &t);
    if (!r) {
        report(r.error(), ec, message, p);
        return error_time;
    }
    // Turns 100-nanosecond ticks into seconds since 1970: 116444736020000000 becomes 2.
    return to_seconds(t);
}

} // namespace

std::time_t creation_time(path const& p, system::error_code* ec) {
    return file_time(p, true, ec);
}

std::time_t last_write_time(path const& p, system::error_code* ec) {
    return file_time(p, false, ec);
}

space_info space(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::space";
    // The fields start as the failure value and are filled in only after the last step has
    // succeeded, so an early return never carries partial numbers.
    space_info result{all_ones, all_ones, all_ones};
    if (refuse_nul(ec, message, p))
        return result;
    if (ec)
        ec->clear();
    // Errors of the two status queries are collected here, then reported under this function's
    // name with the caller's path.
    system::error_code local;
    file_status const st = status(p, &local);
    if (st.type() == file_type::none || st.type() == file_type::not_found) {
        report(local, ec, message, p);
        return result;
    }
    path dir = p;
    if (st.type() != file_type::directory) {
        system::error_code cur_ec;
        // Without ec, current_path gets null and throws on failure. So cur_ec can be set only when
        // ec is given, which makes the write through ec below valid.
        path const cur = current_path(ec ? &cur_ec : nullptr);
        if (cur_ec) {
            *ec = cur_ec;
            return result;
        }
        file_status const link_st = symlink_status(p, &local);
        if (link_st.type() == file_type::none) {
            report(local, ec, message, p);
            return result;
        }
        // A link may lead to another volume, so the directory to measure is taken from the
        // resolved target and not from the link.
        if (link_st.type() == file_type::symlink) {
            dir = canonical(p, cur, ec);
            if (ec && *ec)
                return result;
        }
        // "data/file.txt" gives "data"; "file.txt" has no parent and falls back to the current
        // directory.
        dir = dir.parent_path();
        if (dir.empty())
            dir = cur;
    }
    // Network roots need their trailing separator.
    auto const& text = dir.native();
    auto const is_sep = [](wchar_t c) { return c == L'/' || c == L'\\'; };
    if (text.size() >= 2 && is_sep(text[0]) && is_sep(text[1]) && !is_sep(text.back()))
        dir = path(text + L'\\');
    disk_space s;
    if (auto const r = os().get_disk_free_space(dir.c_str(), s); !r) {
        report(r.error(), ec, message, p);
        return result;
    }
    if (ec)
        ec->clear();
    result.capacity = s.total;
    result.free = s.total_free;
    result.available = s.free_to_caller;
    return result;
}

path current_path(system::error_code* ec) {
    std::size_t needed = 0;
    (void)os().get_current_directory(nullptr, 0, needed);
    // The directory may change between the calls; retry until it fits.
    for (;;) {
        std::size_t const size = needed > 1 ? needed : 1;
        path::string_type buffer(size, L'\0');
        std::size_t length = 0;
        if (auto const r = os().get_current_directory(buffer.data(), size, length);
            !r && r.error() != 0) {
            report(r.error(), ec, "quill::filesystem::current_path");
            return path();
        }
        // When the text fits, the system returns its length without the terminator; otherwise it
        // returns the size needed, terminator included. For C:\a the first call gives 5 and the
        // second 4, which is accepted. Had the directory become C:\abcd in between, the second
        // would give 8, and the loop would repeat with that size.
        if (length < size) {
            buffer.resize(length);
            if (ec)
                ec->clear();
            return path(std::move(buffer));
        }
        needed = length;
    }
}

path initial_path(system::error_code* ec) {
    // Guarded, so that two first calls on different threads cannot race.
    static std::mutex lock;
    static path initial;
    std::lock_guard<std::mutex> const hold(lock);
    // Empty means that no call has succeeded yet: a failed current_path leaves it empty, so the
    // next call tries again. Once set, the value no longer follows changes of the current
    // directory.
    if (initial.empty())
        initial = current_path(ec);
    else if (ec)
        ec->clear();
    return initial;
}

bool possible_large_file_size_support() noexcept {
    return true;
}

} // namespace quill::filesystem::detail
