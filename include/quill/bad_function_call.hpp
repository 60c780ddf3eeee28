// quill::bad_function_call: what calling an empty quill::function throws
// (wrapped in wrapexcept, so that it carries the call's location).
#ifndef QUILL_BAD_FUNCTION_CALL_HPP
#define QUILL_BAD_FUNCTION_CALL_HPP

#include <quill/detail/config.hpp>

#include <stdexcept>

namespace quill {

// What calling an empty quill::function throws.
class QUILL_SYMBOL_VISIBLE bad_function_call : public std::runtime_error {
public:
    // The text "call to empty quill::function".
    bad_function_call() : std::runtime_error("call to empty quill::function") {}
};

} // namespace quill

#endif
