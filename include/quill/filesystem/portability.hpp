// Whether a file name (one element, narrow text) is valid on Windows or
// portable between systems.
#ifndef QUILL_FILESYSTEM_PORTABILITY_HPP
#define QUILL_FILESYSTEM_PORTABILITY_HPP

#include <quill/detail/config.hpp>

#include <string>

namespace quill::filesystem {

QUILL_FILESYSTEM_DECL bool windows_name(std::string const& name);
QUILL_FILESYSTEM_DECL bool portable_posix_name(std::string const& name);
QUILL_FILESYSTEM_DECL bool portable_name(std::string const& name);
QUILL_FILESYSTEM_DECL bool portable_directory_name(std::string const& name);
QUILL_FILESYSTEM_DECL bool portable_file_name(std::string const& name);
QUILL_FILESYSTEM_DECL bool native(std::string const& name);

} // namespace quill::filesystem

#endif
