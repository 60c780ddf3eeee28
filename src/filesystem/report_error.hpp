// How every operation reports a failure: into the caller's error code when
// one is given, otherwise by throwing filesystem_error. Error 0 is success.
#ifndef QUILL_SRC_FILESYSTEM_REPORT_ERROR_HPP
#define QUILL_SRC_FILESYSTEM_REPORT_ERROR_HPP

#include <quill/filesystem/exception.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

#include <system_error>
#include <type_traits>

namespace quill::filesystem::detail {

// A Windows error number, in the system category.
inline system::error_code system_error_code(unsigned long error) noexcept {
    return system::error_code(static_cast<int>(error), system::system_category());
}

// `error` is an error code, a generic condition (std::errc) or a Windows
// error number; the exception names up to two paths.
template <class Error, class... Paths>
void report(Error const& error, system::error_code* ec, char const* message,
            Paths const&... paths) {
    static_assert(sizeof...(Paths) <= 2, "an error names at most two paths");
    system::error_code code;
    if constexpr (std::is_same_v<Error, system::error_code>)
        code = error;
    else if constexpr (std::is_same_v<Error, std::errc>)
        code = system::make_error_code(error);
    else
        code = system_error_code(error);
    if (code.value() == 0) {
        if (ec)
            ec->clear();
    } else if (ec) {
        *ec = code;
    } else {
        throw filesystem_error(message, paths..., code);
    }
}

} // namespace quill::filesystem::detail

#endif
