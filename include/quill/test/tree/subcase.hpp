// Subcases: parts of one test case body that run one path at a time.
//
//   QUILL_AUTO_TEST_CASE(stack) {
//       std::vector<int> v{1, 2};          // shared set-up, run for every path
//       QUILL_SUBCASE("push") {
//           v.push_back(3);
//           QUILL_SUBCASE("then pop") { v.pop_back(); QUILL_TEST(v.size() == 2u); }
//           QUILL_SUBCASE("then clear") { v.clear(); QUILL_TEST(v.empty()); }
//       }
//       QUILL_SUBCASE("clear") { v.clear(); QUILL_TEST(v.empty()); }
//   }
//
// The case is executed once per leaf path, each time from the top, with its
// fixture built and set up anew: "push/then pop", "push/then clear",
// "clear". In one execution at most one subcase of each level is entered;
// the others are taken in later executions. The checks of a path name it
// ("subcase: push/then pop") in their context; the case passes when every
// path does. A path that fails by an exception still lets its siblings run.
#ifndef QUILL_TEST_TREE_SUBCASE_HPP
#define QUILL_TEST_TREE_SUBCASE_HPP

#include <quill/detail/config.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>

namespace quill::unit_test::ut_detail {

// Entered (true) when its path is the one this execution takes; left when
// it goes out of scope.
class QUILL_TEST_DECL subcase {
public:
    subcase(cstring name, cstring file, std::size_t line);
    ~subcase();

    explicit operator bool() const noexcept { return m_entered; }

    subcase(subcase const&) = delete;
    subcase& operator=(subcase const&) = delete;

private:
    bool m_entered;
    int m_exceptions; // exceptions in flight when it was entered
};

} // namespace quill::unit_test::ut_detail

// a and b pasted into one token.
#define QUILL_SUBCASE_JOIN_IMPL_(a, b) a##b
// a and b pasted into one token after macro expansion.
#define QUILL_SUBCASE_JOIN_(a, b) QUILL_SUBCASE_JOIN_IMPL_(a, b)

// QUILL_SUBCASE("name") { ... }: the name is any text (a string literal, a
// std::string); subcases nest.
#define QUILL_SUBCASE(name)                                                                        \
    if (::quill::unit_test::ut_detail::subcase const QUILL_SUBCASE_JOIN_(                          \
            quill_subcase_, __LINE__){(name), __FILE__, __LINE__})

#endif
