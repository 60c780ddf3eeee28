// Every public type with == has the comparisons the standard library pairs
// with it, usable at C++17 as at C++20: each use below must compile, and the
// constant ones must hold. (The filesystem's paths and iterators have theirs
// checked with them.)
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/filesystem/file_status.hpp>
#include <quill/system/error_code.hpp>
#include <quill/test/tree/counted_ptr.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <string>
#include <system_error>

namespace {

namespace qs = quill::system;

// Compiling is the test for the functions here: nothing calls them, so their results carry no
// meaning and some of their conditions contradict each other. They are marked maybe_unused to keep
// the compiler from warning about that. The cstring comparisons that work on literals are static
// assertions instead, so their values are checked during the build too.
[[maybe_unused]] bool system_errors(qs::error_code const& ec, qs::error_condition const& cond) {
    qs::error_category const& cat = qs::generic_category();
    // Both operand orders are written out because C++17, unlike C++20, does not derive the
    // reversed form from one operator.
    return (ec != std::errc::file_exists) && (std::errc::file_exists != ec) &&
           (ec == std::errc::file_exists || std::errc::file_exists == ec) && (ec != cond) &&
           (cond != ec) && (cond == ec) && (ec != qs::error_code()) && (ec < qs::error_code()) &&
           (cond != qs::error_condition()) && (cond < qs::error_condition()) &&
           (cond != std::errc::invalid_argument) && (std::errc::invalid_argument != cond) &&
           (cat != qs::system_category()) && (cat < qs::system_category());
}

[[maybe_unused]] bool fiber_ids(quill::fibers::context::id a, quill::fibers::context::id b) {
    return a != b && a < b && a <= b && a > b && a >= b;
}

struct counted {
    int refs = 0;
};
// The two functions stand in the namespace of counted, where argument-dependent lookup finds them
// from a template declared elsewhere.
[[maybe_unused]] void intrusive_ptr_add_ref(counted* c) noexcept {
    ++c->refs;
}
// Only counts down; the object is not deleted at zero.
[[maybe_unused]] void intrusive_ptr_release(counted* c) noexcept {
    --c->refs;
}

[[maybe_unused]] bool pointers(quill::fibers::detail::intrusive_ptr<counted> const& a,
                               quill::fibers::detail::intrusive_ptr<counted> const& b,
                               quill::unit_test::counted_ptr<int> const& c,
                               quill::unit_test::counted_ptr<int> const& d) {
    // nullptr is tried on either side, as it needs its own overloads at C++17.
    return (a != b) && (a != nullptr) && (nullptr != a) && (nullptr == a) && (c != d);
}

[[maybe_unused]] bool statuses(quill::filesystem::file_status a, quill::filesystem::file_status b) {
    return a != b;
}

using quill::cstring;
static_assert(cstring("abc") != cstring("abd"));
static_assert(cstring("abc") < cstring("abd") && cstring("abd") > cstring("abc"));
static_assert(cstring("abc") <= cstring("abc") && cstring("abc") >= cstring("abc"));
// A prefix sorts before the longer text, so "ab" is less than "abc" and both negated forms hold.
static_assert(!(cstring("ab") >= cstring("abc")) && !(cstring("abc") <= cstring("ab")));
// Mixes cstring with std::string and with literals on both sides. The operands are parameters, so
// this cannot be a static assertion.
[[maybe_unused]] bool strings(cstring a, std::string const& b) {
    return a != b && b != a && a != "x" && "x" != a && a < b && b >= a;
}

} // namespace
