// The default facet of the path locale: narrow text in the code page that the
// Windows file functions use (ANSI or OEM, asked at every call).
#ifndef QUILL_FILESYSTEM_DETAIL_WINDOWS_FILE_CODECVT_HPP
#define QUILL_FILESYSTEM_DETAIL_WINDOWS_FILE_CODECVT_HPP

#include <quill/detail/config.hpp>

#include <cstddef>
#include <cwchar>
#include <locale>

class QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL windows_file_codecvt
    : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    explicit windows_file_codecvt(std::size_t refs = 0)
        : std::codecvt<wchar_t, char, std::mbstate_t>(refs) {}

protected:
    bool do_always_noconv() const noexcept override;
    int do_max_length() const noexcept override;
    int do_encoding() const noexcept override;
    result do_in(std::mbstate_t& state, char const* from, char const* from_end,
                 char const*& from_next, wchar_t* to, wchar_t* to_end,
                 wchar_t*& to_next) const override;
    result do_out(std::mbstate_t& state, wchar_t const* from, wchar_t const* from_end,
                  wchar_t const*& from_next, char* to, char* to_end, char*& to_next) const override;
    result do_unshift(std::mbstate_t& state, char* to, char* to_end, char*& to_next) const override;
    int do_length(std::mbstate_t& state, char const* from, char const* from_end,
                  std::size_t max) const override;
};

#endif
