// The machinery of QUILL_CHECK_DEATH and QUILL_CHECK_EXIT: the statement
// runs in a child process that runs the current test case again and stops
// once it has run the statement, so that nothing it does reaches this
// process. Here the check reads how the child ended.
#ifndef QUILL_TEST_TOOLS_DETAIL_DEATH_CHECK_HPP
#define QUILL_TEST_TOOLS_DETAIL_DEATH_CHECK_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tools/assertion_result.hpp>

namespace quill {
namespace test_tools {
namespace tt_detail {

class QUILL_TEST_DECL death_check {
public:
    // The statement ends its process by exiting with `code`.
    static death_check exits_with(int code);
    // The statement ends its process other than by exiting with code 0 (an
    // abort, std::terminate, a fault, a non-zero exit), and its standard
    // error contains `text` (an empty text matches any).
    static death_check dies_with(char const* text);

    // True in the child, at the check it is to run: the caller runs the
    // statement, then tells how it ended.
    bool runs_here() const noexcept { return m_here; }
    [[noreturn]] void statement_returned() const noexcept;
    // From within a catch handler.
    [[noreturn]] void statement_threw() const noexcept;

    assertion_result const& result() const noexcept { return m_result; }

private:
    death_check(bool exit_expected, int code, char const* text);

    bool m_here = false;
    assertion_result m_result{true};
};

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
