// The error codes of fiber futures and their category, "fiber-future".
#ifndef QUILL_FIBER_FUTURE_CATEGORY_HPP
#define QUILL_FIBER_FUTURE_CATEGORY_HPP

#include <quill/detail/config.hpp>

#include <system_error>

namespace quill::fibers {

// The errors of a future and its promise.
enum class future_errc {
    broken_promise = 1,
    future_already_retrieved,
    promise_already_satisfied,
    no_state
};

QUILL_FIBERS_DECL std::error_category const& future_category() noexcept; // their category

// A future_errc as an error code or condition of future_category.
inline std::error_code make_error_code(future_errc e) noexcept {
    return {static_cast<int>(e), future_category()};
}
inline std::error_condition make_error_condition(future_errc e) noexcept {
    return {static_cast<int>(e), future_category()};
}

} // namespace quill::fibers

template <>
struct std::is_error_code_enum<quill::fibers::future_errc> : std::true_type {};

#endif
