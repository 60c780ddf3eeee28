// Conversion of narrow and wide text through a code conversion facet.
#ifndef QUILL_FILESYSTEM_PATH_TRAITS_HPP
#define QUILL_FILESYSTEM_PATH_TRAITS_HPP

#include <quill/detail/config.hpp>

#include <cwchar>
#include <locale>
#include <string>

namespace quill::filesystem {
class directory_entry;
}

namespace quill::filesystem::path_traits {

using codecvt_type = std::codecvt<wchar_t, char, std::mbstate_t>; // converts paths' text

// Appends the conversion of [from, from_end) to `to` (from_end null: up to the
// terminating NUL). Throws system_error in the codecvt category when the facet
// does not convert the whole range; `to` is then unchanged.
QUILL_FILESYSTEM_DECL void convert(char const* from, char const* from_end, std::wstring& to,
                                   codecvt_type const& cvt);
QUILL_FILESYSTEM_DECL void convert(wchar_t const* from, wchar_t const* from_end, std::string& to,
                                   codecvt_type const& cvt);

// `to` becomes the native text of the entry's path (no conversion; the facet
// is ignored).
QUILL_FILESYSTEM_DECL void dispatch(directory_entry const& de, std::wstring& to);
QUILL_FILESYSTEM_DECL void dispatch(directory_entry const& de, std::wstring& to,
                                    codecvt_type const& cvt);

} // namespace quill::filesystem::path_traits

#endif
