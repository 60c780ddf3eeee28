// Passing checks that nobody logs skip the log and the observer walk; what
// may change that (an observer, a log level, a context) takes effect at the
// very next check, and every pass is still counted.
#define QUILL_TEST_MODULE quiet_pass
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace quill::unit_test;

struct pass_counter : test_observer {
    void assertion_result(quill::unit_test::assertion_result r) override {
        if (r == assertion_passed)
            ++m_passes;
    }
    int m_passes = 0;
};

std::uint32_t passed_so_far() {
    return results_collector_t::instance()
        .results(framework::current_test_case_id())
        .assertions_passed;
}

} // namespace

QUILL_AUTO_TEST_CASE(passes_reach_whoever_asks_for_them) {
    int a = 1;
    QUILL_CHECK(a == 1);
    QUILL_CHECK_EQUAL(a, 1);
    QUILL_TEST(a == 1);
    std::uint32_t const quiet = passed_so_far();
    QUILL_CHECK_EQUAL(quiet, 3u);

    // An observer registered between two checks sees the second.
    pass_counter counter;
    framework::register_observer(counter);
    QUILL_REQUIRE(a == 1);
    framework::deregister_observer(counter);
    QUILL_CHECK(a == 1);
    QUILL_CHECK_EQUAL(counter.m_passes, 1);

    // A log level lowered between two checks writes the second.
    std::ostringstream log;
    unit_test_log_t::instance().set_stream(log);
    unit_test_log_t::instance().set_threshold_level(level_success);
    QUILL_CHECK(a == 1);
    unit_test_log_t::instance().set_threshold_level(level_error);
    unit_test_log_t::instance().set_stream(std::cout);
    QUILL_CHECK(log.str().find("check a == 1 has passed") != std::string::npos);

    // A context for the next entry only is dropped by a pass, logged or not.
    QUILL_TEST_INFO("for one entry");
    QUILL_CHECK(a == 1);
    QUILL_CHECK(framework::get_context().is_empty());

    std::uint32_t const all = passed_so_far();
    QUILL_CHECK_EQUAL(all, 11u);
}

bool passes_are_quiet() {
    return quill::test_tools::tt_detail::quiet_pass.m_passed != nullptr;
}

// Every observer the library registers for a run (this module runs with
// --show_progress; the run-end journal is always there) leaves passes on the
// quiet way: one registered as if it looked at checks would turn it off. So
// does a JUnit logger below level "all" (the second run of this module has
// one), which records no passing check.
QUILL_AUTO_TEST_CASE(library_observers_leave_passes_quiet) {
    int a = 1;
    QUILL_CHECK(a == 1);
    bool const quiet = passes_are_quiet();
    QUILL_CHECK(quiet);
}

// A user observer that says it does not want passing checks keeps them on the
// quiet way; one that says nothing hears of every one.
QUILL_AUTO_TEST_CASE(observers_declare_whether_they_want_passes) {
    struct failures_only : test_observer {
        void assertion_result(quill::unit_test::assertion_result r) override {
            if (r != assertion_passed)
                ++m_failures;
        }
        bool wants_passing_assertions() override { return false; }
        int m_failures = 0;
    } failures;
    pass_counter counter;
    int a = 1;

    framework::register_observer(failures);
    QUILL_CHECK(a == 1);
    QUILL_CHECK(a == 1);
    bool const quiet_with_declared = passes_are_quiet();
    framework::deregister_observer(failures);
    QUILL_CHECK(quiet_with_declared);

    framework::register_observer(counter);
    QUILL_CHECK(a == 1);
    QUILL_CHECK(a == 1);
    bool const quiet_with_default = passes_are_quiet();
    framework::deregister_observer(counter);
    QUILL_CHECK(!quiet_with_default);
    QUILL_CHECK_EQUAL(counter.m_passes, 2);
}

// A formatter whose level is changed on the formatter itself, not through the
// log, writes the very next pass; put back, passes are quiet again.
QUILL_AUTO_TEST_CASE(a_formatter_level_changed_directly_is_heard) {
    int a = 1;
    QUILL_CHECK(a == 1);
    QUILL_CHECK(a == 1);
    bool const quiet_before = passes_are_quiet();
    QUILL_CHECK(quiet_before);

    unit_test_log_t& log = unit_test_log_t::instance();
    unit_test_log_formatter* const hrf = log.get_formatter(format_hrf);
    QUILL_REQUIRE(hrf != nullptr);
    std::ostringstream text;
    log.set_stream(format_hrf, text);
    log_level const previous = hrf->get_log_level();
    hrf->set_log_level(level_success);
    QUILL_CHECK(a == 1);
    hrf->set_log_level(previous);
    log.set_stream(format_hrf, std::cout);
    QUILL_CHECK(text.str().find("check a == 1 has passed") != std::string::npos);

    QUILL_CHECK(a == 1);
    QUILL_CHECK(a == 1);
    bool const quiet_after = passes_are_quiet();
    QUILL_CHECK(quiet_after);
}
