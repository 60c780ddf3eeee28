#include <quill/fiber/exceptions.hpp>

namespace quill::fibers {

// std::system_error already composes "message: category text".
fiber_error::fiber_error(std::error_code code, char const* message)
    : std::system_error(code, message) {}
fiber_error::~fiber_error() = default;

lock_error::lock_error(std::error_code code, char const* message) : fiber_error(code, message) {}
lock_error::~lock_error() = default;

} // namespace quill::fibers
