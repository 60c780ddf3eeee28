// The progress bar step by step: the stars written after each finished or
// skipped unit, driven straight through the monitor's observer operations.
#define QUILL_TEST_MODULE progress_steps
#include <quill/test/framework.hpp>
#include <quill/test/progress_monitor.hpp>
#include <quill/test/unit_test.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ut = quill::unit_test;

namespace {

// The ruler line is 51 characters wide, eleven bars and ten groups of four dashes, so a full bar
// of 51 stars ends exactly under the last mark.
char const scale[] = "\n0%   10   20   30   40   50   60   70   80   90   100%"
                     "\n|----|----|----|----|----|----|----|----|----|----|\n";

// Drives the monitor on a string stream of its own.
class bar {
public:
    // The stream is set before test_start because the scale is written there; the check also shows
    // that no star is drawn before the first unit finishes.
    explicit bar(unsigned long cases) {
        monitor().set_stream(m_out);
        monitor().test_start(cases, ut::framework::master_test_suite().id);
        QUILL_TEST(m_out.str() == scale);
    }
    // The monitor is a single shared instance that outlives this object, so it must let go of
    // m_out before the member is destroyed.
    ~bar() { monitor().set_stream(std::cout); }

    static ut::progress_monitor_t& monitor() { return ut::progress_monitor_t::instance(); }

    // The scale holds no asterisk, so counting over the whole text gives the stars alone.
    std::size_t stars() const {
        std::string const text = m_out.str();
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
    }
    // The scale itself ends in a newline, so the last character alone proves nothing. sizeof
    // counts the terminating null too, so the text must be at least two characters longer than the
    // scale: a star and the newline.
    bool ends_with_newline_after_bar() const {
        std::string const text = m_out.str();
        return text.size() > sizeof scale && text.back() == '\n';
    }

private:
    std::ostringstream m_out;
};

// Looks only among the direct children of the master suite; type_any lets the same call return a
// case such as off or a suite such as three.
ut::test_unit const& unit(char const* name) {
    return ut::framework::get(ut::framework::master_test_suite().get(name), ut::type_any);
}

} // namespace

QUILL_AUTO_TEST_CASE(four_cases) {
    bar b(4);
    // Fifty steps over four cases, rounded down, give 12, 25, 37 and 50; the finished bar gets one
    // star more, 51.
    std::vector<std::size_t> const expected{12, 25, 37, 51};
    for (std::size_t i = 0; i < 4; ++i) {
        // Checked before each finish, so the line is shown to end with the fourth case and no
        // sooner.
        QUILL_TEST(!b.ends_with_newline_after_bar());
        // The running case stands in for every finished one: the bar goes by the number of calls,
        // not by which unit is passed.
        bar::monitor().test_unit_finish(ut::framework::current_test_case(), 0);
        QUILL_TEST(b.stars() == expected[i]);
    }
    QUILL_TEST(b.ends_with_newline_after_bar());
}

QUILL_AUTO_TEST_CASE(hundred_cases) {
    bar b(100);
    for (std::size_t i = 1; i <= 100; ++i) {
        bar::monitor().test_unit_finish(ut::framework::current_test_case(), 0);
        // One star after the first case, then one after every second.
        QUILL_TEST_CONTEXT("after case " << i) {
            // Integer division: case 1 gives 1 star, cases 2 and 3 give 2, case 100 gives 51.
            QUILL_TEST(b.stars() == i / 2 + 1);
        }
    }
    QUILL_TEST(b.stars() == 51u);
    QUILL_TEST(b.ends_with_newline_after_bar());
}

QUILL_AUTO_TEST_CASE(suites_do_not_advance) {
    bar b(4);
    // The cases inside a suite are counted on their own, so counting the suite's finish as well
    // would run the bar ahead.
    bar::monitor().test_unit_finish(unit("three"), 0);
    QUILL_TEST(b.stars() == 0u);
}

QUILL_AUTO_TEST_CASE(skipped_units) {
    bar b(4);
    // A disabled case counts nothing.
    bar::monitor().test_unit_skipped(unit("off"), "disabled");
    QUILL_TEST(b.stars() == 0u);
    // A suite of three enabled cases counts three.
    bar::monitor().test_unit_skipped(unit("three"), "dependency failed");
    // Three of four cases is 37 stars, the same as after the third finish in four_cases.
    QUILL_TEST(b.stars() == 37u);
}

QUILL_AUTO_TEST_CASE(abort_doubles_the_count) {
    bar b(4);
    bar::monitor().test_unit_finish(ut::framework::current_test_case(), 0);
    bar::monitor().test_unit_finish(ut::framework::current_test_case(), 0);
    // Two of four cases stand at 25 stars. Doubling the count of two reaches the total of four,
    // which fills the bar and ends its line.
    bar::monitor().test_aborted();
    QUILL_TEST(b.stars() == 51u);
    QUILL_TEST(b.ends_with_newline_after_bar());
}

QUILL_AUTO_TEST_CASE(no_cases) {
    // With an expected total of zero there is no fraction to work out; the first finish must still
    // give a full bar.
    bar b(0);
    bar::monitor().test_unit_finish(ut::framework::current_test_case(), 0);
    QUILL_TEST(b.stars() == 51u);
}

// Looked up by name in skipped_units, which needs a unit that is disabled.
QUILL_AUTO_TEST_CASE(off, *ut::disabled()) {}

// Looked up by name in two cases above. The number of enabled cases in it matters: skipped_units
// expects three of them to move the bar to 37 stars.
QUILL_AUTO_TEST_SUITE(three)
QUILL_AUTO_TEST_CASE(a) {}
QUILL_AUTO_TEST_CASE(b) {}
QUILL_AUTO_TEST_CASE(c) {}
QUILL_AUTO_TEST_SUITE_END()
