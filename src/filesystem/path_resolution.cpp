// Turning paths into other paths with the help of the file system: absolute
// and canonical forms, relative paths, and the system's completion.
#include "filesystem/name_check.hpp"
#include "filesystem/path_parsing.hpp"
#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {

char const canonical_message[] = "quill::filesystem::canonical";

// The system's error for a name it cannot resolve, used for link cycles.
constexpr error_number cannot_resolve_filename = 1921;
// Link resolutions allowed in one canonical(): more means a cycle.
constexpr unsigned max_link_resolutions = 64;

bool failed(system::error_code const* ec) noexcept {
    return ec && *ec;
}

bool is_dot(path const& p) noexcept {
    return p.native() == L".";
}
bool is_dot_dot(path const& p) noexcept {
    return p.native() == L"..";
}

wchar_t fold(wchar_t c) noexcept {
    if (c == L'\\')
        return L'/';
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether two root names name the same drive or host: c: and C:, //h and \\H.
bool same_root_name(path const& a, path const& b) noexcept {
    path::string_type const& x = a.native();
    path::string_type const& y = b.native();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (fold(x[i]) != fold(y[i]))
            return false;
    return true;
}

} // namespace

path absolute(path const& p, path const& base, system::error_code* ec) {
    if (ec)
        ec->clear();
    path abs_base;
    if (base.is_absolute()) {
        abs_base = base;
    } else {
        path const cur = current_path(ec);
        if (failed(ec))
            return path();
        // The current directory is absolute; should a system say otherwise,
        // asking for it again would never end.
        abs_base = cur.is_absolute() ? absolute(base, cur, ec) : cur / base;
        if (failed(ec))
            return path();
    }
    if (p.empty())
        return abs_base;
    if (p.has_root_name()) {
        if (p.has_root_directory())
            return p;
        // c:foo is relative to the current directory of drive c:, which only
        // the system knows; another drive's directory would name another file.
        if (!same_root_name(p.root_name(), abs_base.root_name()))
            return system_complete(p, ec);
        path result = p.root_name();
        result /= abs_base.root_directory();
        result /= abs_base.relative_path();
        result /= p.relative_path();
        return result;
    }
    if (p.has_root_directory())
        return abs_base.root_name() / p;
    return abs_base / p;
}

path canonical(path const& p, path const& base, system::error_code* ec) {
    if (refuse_nul(ec, canonical_message, p))
        return path();
    if (ec)
        ec->clear();
    path source = p.is_absolute() ? p : absolute(p, base, ec);
    if (failed(ec))
        return path();
    {
        system::error_code local;
        file_status const st = status(source, &local);
        if (st.type() == file_type::not_found) {
            report(std::errc::no_such_file_or_directory, ec, canonical_message, source);
            return path();
        }
        if (local) {
            report(local, ec, canonical_message, source);
            return path();
        }
    }
    for (unsigned links = 0;;) {
        path const root = source.root_path();
        path result;
        bool restart = false;
        for (auto it = source.begin(), end = source.end(); it != end; ++it) {
            path const& element = *it;
            if (is_dot(element))
                continue;
            if (is_dot_dot(element)) {
                if (result != root)
                    result.remove_filename();
                continue;
            }
            result /= element;
            // A bare drive such as c: names a current directory: no links yet.
            if (!result.is_absolute())
                continue;
            // An element that does not exist may still be taken back by a
            // later "..": only a failed query is an error here.
            system::error_code local;
            file_status const st = symlink_status(result, &local);
            if (st.type() == file_type::none) {
                report(local, ec, canonical_message, result);
                return path();
            }
            if (st.type() != file_type::symlink)
                continue;
            if (++links > max_link_resolutions) {
                report(cannot_resolve_filename, ec, canonical_message, source);
                return path();
            }
            path const link = read_symlink(result, ec);
            if (failed(ec))
                return path();
            result.remove_filename();
            path next = link.is_absolute() ? link : result / link;
            for (++it; it != end; ++it)
                next /= *it;
            source = std::move(next);
            restart = true;
            break;
        }
        if (!restart) {
            path::string_type text = result.native();
            keep_long_prefix(source.native(), text);
            return path(std::move(text));
        }
    }
}

path weakly_canonical(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::weakly_canonical";
    if (refuse_nul(ec, message, p))
        return path();
    if (ec)
        ec->clear();
    path head = p;
    auto it = p.end();
    system::error_code local;
    while (!head.empty()) {
        file_status const st = status(head, &local);
        if (st.type() == file_type::none) {
            report(local, ec, message, head);
            return path();
        }
        if (ec)
            ec->clear();
        if (st.type() != file_type::not_found)
            break;
        auto const size = head.size();
        head.remove_filename();
        if (head.size() >= size) // nothing left to take away
            head.clear();
        --it;
    }
    path tail;
    bool has_dots = false;
    for (; it != p.end(); ++it) {
        tail /= *it;
        has_dots = has_dots || is_dot(*it) || is_dot_dot(*it);
    }
    if (head.empty())
        return p.lexically_normal();
    path const cur = current_path(&local);
    if (!local)
        head = canonical(head, cur, &local);
    if (local) {
        report(local, ec, message, head);
        return path();
    }
    if (ec)
        ec->clear();
    if (tail.empty())
        return head;
    path joined = head / tail;
    return has_dots ? joined.lexically_normal() : joined;
}

namespace {

// `lexical` of `p` against `base`, both made weakly canonical first.
path between_resolved(path const& p, path const& base, system::error_code* ec, char const* message,
                      path (path::*lexical)(path const&) const) {
    // Named singly, as the errors of either argument are.
    if (refuse_nul(ec, message, base) || refuse_nul(ec, message, p))
        return path();
    system::error_code local;
    path const wc_base = weakly_canonical(base, &local);
    if (local) {
        report(local, ec, message, base);
        return path();
    }
    path const wc_p = weakly_canonical(p, &local);
    if (local) {
        report(local, ec, message, p);
        return path();
    }
    if (ec)
        ec->clear();
    return (wc_p.*lexical)(wc_base);
}

} // namespace

path relative(path const& p, path const& base, system::error_code* ec) {
    return between_resolved(p, base, ec, "quill::filesystem::relative", &path::lexically_relative);
}

path proximate(path const& p, path const& base, system::error_code* ec) {
    return between_resolved(p, base, ec, "quill::filesystem::proximate",
                            &path::lexically_proximate);
}

path system_complete(path const& p, system::error_code* ec) {
    char const* const message = "quill::filesystem::system_complete";
    if (refuse_nul(ec, message, p))
        return path();
    if (p.empty()) {
        if (ec)
            ec->clear();
        return p;
    }
    // A first try on a small buffer, then one of the size the system asks for
    // (again should the answer grow in between).
    std::size_t size = 128;
    path::string_type buffer;
    std::size_t length = 0;
    for (;;) {
        buffer.assign(size, L'\0');
        if (auto const r = os().get_full_path_name(p.c_str(), buffer.data(), size, length);
            !r && r.error() != 0) {
            report(r.error(), ec, message, p);
            return path();
        }
        if (length < size)
            break;
        size = length;
    }
    buffer.resize(length);
    if (ec)
        ec->clear();
    return path(std::move(buffer));
}

} // namespace quill::filesystem::detail
