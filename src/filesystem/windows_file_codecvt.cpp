/*
 * Converts between wide characters and the code page of the Windows file functions, leaving the
 * work to the current platform. Both directions pass the whole range in a single call and treat a
 * count of 0 as failure, so the result is either ok or error and never partial. A caller therefore
 * has to offer a complete text and enough room for all of it.
 */
#include <quill/filesystem/detail/windows_file_codecvt.hpp>

#include "filesystem/platform/platform.hpp"

namespace {

using quill::filesystem::detail::code_page;
using quill::filesystem::detail::current_platform;

// Asked at every call: a program may switch the file functions to OEM.
code_page file_code_page() {
    return current_platform().file_apis_are_ansi() ? code_page::ansi : code_page::oem;
}

} // namespace

bool windows_file_codecvt::do_always_noconv() const noexcept {
    return false;
}

int windows_file_codecvt::do_max_length() const noexcept {
    return 0;
}

int windows_file_codecvt::do_encoding() const noexcept {
    return 0;
}

// from_next and to_next are set on success only, so they may be read only after ok.
std::codecvt_base::result windows_file_codecvt::do_in(std::mbstate_t&, char const* from,
                                                      char const* from_end, char const*& from_next,
                                                      wchar_t* to, wchar_t* to_end,
                                                      wchar_t*& to_next) const {
    // The sizes are pointer differences: chars for the source and wide characters, not bytes, for
    // the target.
    std::size_t const n = current_platform().multi_byte_to_wide(
        file_code_page(), from, static_cast<std::size_t>(from_end - from), to,
        static_cast<std::size_t>(to_end - to));
    if (n == 0)
        return error;
    from_next = from_end;
    to_next = to + n;
    return ok;
}

std::codecvt_base::result windows_file_codecvt::do_out(std::mbstate_t&, wchar_t const* from,
                                                       wchar_t const* from_end,
                                                       wchar_t const*& from_next, char* to,
                                                       char* to_end, char*& to_next) const {
    std::size_t const n = current_platform().wide_to_multi_byte(
        file_code_page(), from, static_cast<std::size_t>(from_end - from), to,
        static_cast<std::size_t>(to_end - to));
    if (n == 0)
        return error;
    // Success stands for the whole source, while n says how much of the target was filled.
    from_next = from_end;
    to_next = to + n;
    return ok;
}

std::codecvt_base::result windows_file_codecvt::do_unshift(std::mbstate_t&, char* to, char*,
                                                           char*& to_next) const {
    // Nothing is held back between calls, so there is no closing sequence to write.
    to_next = to;
    return ok;
}

int windows_file_codecvt::do_length(std::mbstate_t&, char const*, char const*, std::size_t) const {
    return 0;
}
