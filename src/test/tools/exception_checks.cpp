// The failures the exception checks report: built here, so that a test
// source compiles no message-writing code for them.
#include <quill/test/tools/detail/checks.hpp>

namespace quill::test_tools::tt_detail {

assertion_result failed_with(char const* why) {
    assertion_result ar(false);
    ar.message() << why;
    return ar;
}

assertion_result unexpected_exception(char const* what) {
    assertion_result ar(false);
    if (what)
        ar.message() << "exception thrown: " << what;
    else
        ar.message() << "exception of unknown type thrown";
    return ar;
}

} // namespace quill::test_tools::tt_detail
