// A directory entry as the source of a path's text.
#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/path_traits.hpp>

namespace quill::filesystem::path_traits {

void dispatch(directory_entry const& de, std::wstring& to) {
    std::wstring const& native = de.path().native();
    if (&to != &native)
        to = native;
}

void dispatch(directory_entry const& de, std::wstring& to, codecvt_type const&) {
    dispatch(de, to);
}

} // namespace quill::filesystem::path_traits
