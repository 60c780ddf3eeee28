// The platform reads a name up to its first NUL, so a path holding one would
// act on another file (t\k for "t\k<NUL>.bak"). Every operation that hands a
// path to the platform refuses such a path first, as the system refuses a
// name it cannot take: ERROR_INVALID_NAME.
#ifndef QUILL_SRC_FILESYSTEM_NAME_CHECK_HPP
#define QUILL_SRC_FILESYSTEM_NAME_CHECK_HPP

#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

namespace quill::filesystem::detail {

inline bool holds_nul(path const& p) noexcept {
    return p.native().find(L'\0') != path::string_type::npos;
}

// Reports error 123 with `paths` when one of them holds a NUL; true then.
template <class... Paths>
bool refuse_nul(system::error_code* ec, char const* message, Paths const&... paths) {
    if (!(holds_nul(paths) || ...))
        return false;
    report(errors::invalid_name, ec, message, paths...);
    return true;
}

} // namespace quill::filesystem::detail

#endif
