// The errors of fiber misuse: fiber_error (joining oneself, joining or
// detaching an empty handle, a zero barrier) and lock_error (mutex misuse).
// what() is the message, ": " and the error category's text for the code.
#ifndef QUILL_FIBER_EXCEPTIONS_HPP
#define QUILL_FIBER_EXCEPTIONS_HPP

#include <quill/detail/config.hpp>

#include <system_error>

namespace quill::fibers {

// Misuse of a fiber or of a barrier; the code is a std::errc value.
class QUILL_SYMBOL_VISIBLE fiber_error : public std::system_error {
public:
    // The error `code` with `message` as its text.
    QUILL_FIBERS_DECL fiber_error(std::error_code code, char const* message);
    QUILL_FIBERS_DECL ~fiber_error() override;
};

// Misuse of a mutex: relocking one the fiber holds, unlocking one it does not.
class QUILL_SYMBOL_VISIBLE lock_error : public fiber_error {
public:
    // The error `code` with `message` as its text.
    QUILL_FIBERS_DECL lock_error(std::error_code code, char const* message);
    QUILL_FIBERS_DECL ~lock_error() override;
};

} // namespace quill::fibers

#endif
