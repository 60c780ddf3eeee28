// How every operation reports a failure: into the caller's error code when
// one is given, otherwise by throwing filesystem_error. Error 0 is success.
#ifndef QUILL_SRC_FILESYSTEM_REPORT_ERROR_HPP
#define QUILL_SRC_FILESYSTEM_REPORT_ERROR_HPP

#include <quill/filesystem/exception.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

namespace quill::filesystem::detail {

inline void report_error(system::error_code const& error, system::error_code* ec,
                         char const* message) {
    if (error.value() == 0) {
        if (ec)
            ec->clear();
    } else if (ec) {
        *ec = error;
    } else {
        throw filesystem_error(message, error);
    }
}

inline void report_error(system::error_code const& error, system::error_code* ec,
                         char const* message, path const& p1) {
    if (error.value() == 0) {
        if (ec)
            ec->clear();
    } else if (ec) {
        *ec = error;
    } else {
        throw filesystem_error(message, p1, error);
    }
}

inline void report_error(system::error_code const& error, system::error_code* ec,
                         char const* message, path const& p1, path const& p2) {
    if (error.value() == 0) {
        if (ec)
            ec->clear();
    } else if (ec) {
        *ec = error;
    } else {
        throw filesystem_error(message, p1, p2, error);
    }
}

// A Windows error number, in the system category.
inline system::error_code system_error_code(unsigned long error) noexcept {
    return system::error_code(static_cast<int>(error), system::system_category());
}

} // namespace quill::filesystem::detail

#endif
