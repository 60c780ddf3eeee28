// Passing checks at the default log level neither format nor allocate.
// (On Windows the framework's own allocations happen in its DLL, which this
// module's operator new does not see; there the test covers the macros.)
#define QUILL_TEST_MODULE no_allocation
#include <quill/test/unit_test.hpp>

#include "allocation_counter.hpp"

#include <ostream>
#include <string>

namespace {

// Counts the times it is written, to show that passing checks never format.
struct noisy {
    int value;
    bool operator==(noisy const& other) const { return value == other.value; }
};

int g_writes = 0;

std::ostream& operator<<(std::ostream& os, noisy const& n) {
    ++g_writes;
    return os << n.value;
}

} // namespace

QUILL_AUTO_TEST_CASE(passing_checks) {
    int a = 1, b = 1;
    double x = 1.0, y = 1.0;
    noisy n{1}, m{1};
    std::string const s = "text";
    QUILL_CHECK(a == b); // the first check of a case may set up the results record
    std::size_t const before = quill_test::allocations();
    QUILL_CHECK(a == b);
    QUILL_WARN(a == b);
    QUILL_REQUIRE(a == b);
    QUILL_CHECK_MESSAGE(a == b, "a is " << a);
    QUILL_CHECK_EQUAL(a, b);
    QUILL_CHECK_EQUAL(n, m);
    QUILL_CHECK_EQUAL(s, "text");
    QUILL_CHECK_NE(a, 2);
    QUILL_CHECK_LT(a, 2);
    QUILL_CHECK_CLOSE(x, y, 0.1);
    QUILL_CHECK_CLOSE_FRACTION(x, y, 0.001);
    QUILL_CHECK_SMALL(x - y, 0.001);
    QUILL_CHECK_BITWISE_EQUAL(a, b);
    QUILL_CHECK_PREDICATE([](noisy const& l, noisy const& r) { return l == r; }, (n, m));
    QUILL_CHECK_NO_THROW(a = b);
    QUILL_TEST(a == b);
    QUILL_TEST(n == m);
    std::size_t const allocations = quill_test::allocations() - before;
    int const writes = g_writes;
    QUILL_CHECK_EQUAL(writes, 0);
#if !defined(_WIN32)
    QUILL_CHECK_EQUAL(allocations, 0u);
#else
    static_cast<void>(allocations);
#endif
}
