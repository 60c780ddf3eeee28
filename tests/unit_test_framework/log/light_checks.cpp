// Checks written with the checking header alone and the user's own
// includes, none of which brings a stream: every value still prints as a
// stream would print it.
#include <quill/test/test_tools.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "light_checks.hpp"

namespace {

// Fails for 12, since 12 < 10 is false, and then carries the message along with the result. The
// message mixes an int, a char, a bool, a double, a string and a string_view, so one failure
// covers the printing of each.
quill::test_tools::assertion_result is_small(int x) {
    quill::test_tools::assertion_result res(x < 10);
    res.message() << "x is " << x << ", " << 'c' << ' ' << true << ' ' << 2.5 << ' '
                  << std::string("text") << ' ' << std::string_view("view");
    return res;
}

void throws_nothing() {}

} // namespace

void light_values() {
    std::string const ab("ab");
    QUILL_CHECK_EQUAL(ab, "ac");
    QUILL_CHECK_EQUAL(std::string_view("ab"), std::string_view("ac"));
    QUILL_CHECK_EQUAL('a', 'b');
    QUILL_CHECK_EQUAL(static_cast<unsigned char>(1), static_cast<unsigned char>(2));
    QUILL_CHECK_EQUAL(true, false);
    // In binary doubles 0.1 + 0.2 is not exactly 0.3, so the check fails and both values have to
    // be printed.
    QUILL_CHECK_EQUAL(0.1 + 0.2, 0.3);
    QUILL_CHECK_EQUAL(1.0f / 3, 0.5f);
    QUILL_CHECK_EQUAL(std::vector<int>({1, 2}), std::vector<int>({1, 3}));
    QUILL_CHECK_EQUAL(quill::cstring("view"), quill::cstring("vie"));
    // Two null pointers compare equal, so it is the not-equal check that fails here.
    QUILL_CHECK_NE(nullptr, nullptr);
    int const i = 3;
    long const j = 2;
    QUILL_TEST(i < j);
}

void light_tools() {
    QUILL_CHECK(is_small(12));
    QUILL_CHECK_MESSAGE(false, "message " << 7 << ' ' << 1.5);
    QUILL_CHECK_CLOSE(1.0, 1.1, 1.0);
    QUILL_CHECK_CLOSE_FRACTION(1.0f, 1.5f, 0.1f);
    // Equal values pass; the line is here so that the long double form gets compiled too.
    QUILL_CHECK_CLOSE(1.0L, 1.0L, 0.5L);
    QUILL_CHECK_SMALL(-0.5, 0.1);
    QUILL_CHECK_NO_THROW(throws_nothing());
    QUILL_TEST_MESSAGE("note " << 42 << ' ' << std::string("s"));
    QUILL_TEST_CHECKPOINT("checkpoint " << 1);
    QUILL_TEST_PASSPOINT();
    QUILL_TEST_INFO("info " << 2);
    QUILL_CHECK(false);
    QUILL_TEST_CONTEXT("context " << 3) {
        // The failing check sits inside the scope, while the context is still there to be listed.
        QUILL_CHECK(1 + 1 == 3);
    }
}
