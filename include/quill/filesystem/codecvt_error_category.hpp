// The category of path conversion failures: its values are the results of
// std::codecvt (ok 0, partial 1, error 2, noconv 3).
#ifndef QUILL_FILESYSTEM_CODECVT_ERROR_CATEGORY_HPP
#define QUILL_FILESYSTEM_CODECVT_ERROR_CATEGORY_HPP

#include <quill/detail/config.hpp>
#include <quill/system/error_code.hpp>

namespace quill::filesystem {

// The category object (one for the process).
QUILL_FILESYSTEM_DECL system::error_category const& codecvt_error_category() noexcept;

} // namespace quill::filesystem

#endif
