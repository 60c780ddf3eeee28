// The throw of a call to an empty quill::function, kept out of the header so
// that the header stays free of the exception machinery.
#include <quill/bad_function_call.hpp>
#include <quill/exception.hpp>
#include <quill/function.hpp>

namespace quill::detail {

void throw_bad_function_call(char const* function, char const* file, int line) {
    throw_exception(bad_function_call(), function, file, line);
}

} // namespace quill::detail
