// A conversion facet between UTF-8 octets and wide characters, one 16-bit unit
// per sequence (surrogates are neither paired nor split).
#ifndef QUILL_FILESYSTEM_DETAIL_UTF8_CODECVT_FACET_HPP
#define QUILL_FILESYSTEM_DETAIL_UTF8_CODECVT_FACET_HPP

#include <quill/detail/config.hpp>

#include <cstddef>
#include <cwchar>
#include <locale>

namespace quill::filesystem::detail {

// Plugs UTF-8 into a std::locale: it inherits the id of the standard wchar_t/char codecvt, so
// installing it replaces that facet in the locale. Callers use the base's public in(), out() and
// length(), which forward to the protected overrides here.
struct QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL utf8_codecvt_facet
    : public std::codecvt<wchar_t, char, std::mbstate_t> {
    explicit utf8_codecvt_facet(std::size_t no_locale_manage = 0);

protected:
    bool do_always_noconv() const noexcept override;
    int do_max_length() const noexcept override;
    int do_encoding() const noexcept override;
    // Callers resume from from_next and to_next, so both must be set on every return, partial and
    // error included.
    result do_in(std::mbstate_t& state, char const* from, char const* from_end,
                 char const*& from_next, wchar_t* to, wchar_t* to_end,
                 wchar_t*& to_next) const override;
    result do_out(std::mbstate_t& state, wchar_t const* from, wchar_t const* from_end,
                  wchar_t const*& from_next, char* to, char* to_end, char*& to_next) const override;
    result do_unshift(std::mbstate_t& state, char* to, char* to_end, char*& to_next) const override;
    int do_length(std::mbstate_t& state, char const* from, char const* from_end,
                  std::size_t max) const override;
    // Overrides nothing: the base's length() passes a non-const state and so reaches the overload
    // above; only a const state selects this one.
    virtual int do_length(std::mbstate_t const& state, char const* from, char const* from_end,
                          std::size_t max) const;

    // In UTF-8 the lead octet alone fixes the sequence length: 0xE2 starts three octets, so two
    // continuation octets follow.
    static unsigned int get_octet_count(unsigned char lead_octet);
    static unsigned int get_cont_octet_count(unsigned char lead_octet);
    unsigned int get_cont_octet_out_count(wchar_t word) const;
    bool invalid_leading_octet(unsigned char octet) const;
    bool invalid_continuing_octet(unsigned char octet) const;
};

} // namespace quill::filesystem::detail

#endif
