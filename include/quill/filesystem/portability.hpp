// Whether a file name (one element, narrow text) is valid on Windows or
// portable between systems.
#ifndef QUILL_FILESYSTEM_PORTABILITY_HPP
#define QUILL_FILESYSTEM_PORTABILITY_HPP

#include <quill/detail/config.hpp>

#include <string>

namespace quill::filesystem {

// Not empty, none of <>:"/\| or a control character, no leading or trailing
// space, no trailing dot (except "..").
QUILL_FILESYSTEM_DECL bool windows_name(std::string const& name);
// Not empty, only letters, digits, '.', '_' and '-'.
QUILL_FILESYSTEM_DECL bool portable_posix_name(std::string const& name);
// "." or "..", or both of the above and not starting with '.' or '-'.
QUILL_FILESYSTEM_DECL bool portable_name(std::string const& name);
// A portable name without a dot (or "." or "..").
QUILL_FILESYSTEM_DECL bool portable_directory_name(std::string const& name);
// A portable name with at most one dot and at most three characters after it.
QUILL_FILESYSTEM_DECL bool portable_file_name(std::string const& name);
// A valid name on this system: windows_name.
QUILL_FILESYSTEM_DECL bool native(std::string const& name);

} // namespace quill::filesystem

#endif
