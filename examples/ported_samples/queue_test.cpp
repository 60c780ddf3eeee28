// GoogleTest's third sample, written again: a fixture whose SetUp fills the
// queues becomes a fixture class with setup(); the same shared set-up
// written once with subcases (Catch2's SECTION, doctest's SUBCASE) follows.
#include <quill/test/unit_test.hpp>

#include "fifo.hpp"

namespace {

// Built, set up, torn down and destroyed around each case of the suite.
struct filled_queues {
    void setup() {
        one.push(1);
        two.push(2);
        two.push(3);
    }
    samples::fifo<int> empty;
    samples::fifo<int> one;
    samples::fifo<int> two;
};

} // namespace

QUILL_FIXTURE_TEST_SUITE(queue, filled_queues)

QUILL_AUTO_TEST_CASE(starts_as_filled) {
    QUILL_TEST(empty.size() == 0u);
    QUILL_TEST(one.size() == 1u);
    QUILL_TEST(two.size() == 2u);
}

QUILL_AUTO_TEST_CASE(pops_the_oldest_first) {
    QUILL_TEST(!empty.pop().has_value());
    QUILL_TEST(one.pop() == 1);
    QUILL_TEST(one.size() == 0u);
    QUILL_TEST(two.pop() == 2);
    QUILL_TEST(two.size() == 1u);
}

QUILL_AUTO_TEST_SUITE_END()

// One body, one set-up; each subcase path runs once, from the top.
QUILL_AUTO_TEST_CASE(queue_in_subcases) {
    samples::fifo<int> q;
    q.push(1);
    q.push(2);
    QUILL_SUBCASE("pop") {
        QUILL_TEST(q.pop() == 1);
        QUILL_SUBCASE("then pop again") {
            QUILL_TEST(q.pop() == 2);
        }
        QUILL_SUBCASE("then push") {
            q.push(3);
            QUILL_TEST(q.size() == 2u);
        }
    }
    QUILL_SUBCASE("push") {
        q.push(3);
        QUILL_TEST(q.size() == 3u);
    }
}
