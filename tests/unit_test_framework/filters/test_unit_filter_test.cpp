// Run filters over a small tree: which test cases end up enabled for a list
// of filter strings, and the errors of the grammar.
#include "minitest.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/test_unit_filter.hpp>
#include <quill/test/unit_test_log.hpp>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ut = quill::unit_test;
namespace fw = quill::unit_test::framework;

namespace {

// Applies filter strings to one small tree and reads back which units are enabled. The tree hangs
// from the framework's global master suite, so tree() builds and finalises it once and the cases
// share it. enabled_after applies a filter list and joins the names of the enabled cases into one
// string, which makes each expectation a plain text comparison. Every application must therefore
// replace the states left by the one before.
void nothing() {}

// master: top, s1 {t1, t2, u1 @slow}, s2 {t3 (disabled), t4 -> s1/t2},
// s3 @slow {a_b, b_a}
std::vector<ut::test_unit*> const& tree() {
    // Built once, on first use: a second build would add the same suites to the global master
    // again. The list keeps creation order, which is also tree order, and leaves out the master
    // itself.
    static std::vector<ut::test_unit*> const units = [] {
        std::vector<ut::test_unit*> all;
        ut::master_test_suite_t& master = fw::master_test_suite();
        auto suite = [&](char const* name) {
            auto* s = new ut::test_suite(name, "f", 1);
            master.add(s);
            all.push_back(s);
            return s;
        };
        auto test = [&](ut::test_suite& parent, char const* name) {
            ut::test_case* c = ut::make_test_case(&nothing, name, "f", 2);
            parent.add(c);
            all.push_back(c);
            return c;
        };
        test(master, "top");
        ut::test_suite* s1 = suite("s1");
        test(*s1, "t1");
        ut::test_case* t2 = test(*s1, "t2");
        test(*s1, "u1")->add_label("slow");
        ut::test_suite* s2 = suite("s2");
        // Off by default, so it appears in an expected list only when a filter selects it.
        test(*s2, "t3")->default_state = ut::state_disabled;
        // The dependency crosses suites, so selecting s2/t4 alone has to reach into s1.
        test(*s2, "t4")->depends_on(t2);
        ut::test_suite* s3 = suite("s3");
        s3->add_label("slow");
        test(*s3, "a_b");
        test(*s3, "b_a");
        // Comes after the last unit, label and dependency has been added, and before filters are
        // applied.
        fw::finalize_setup_phase();
        return all;
    }();
    return units;
}

// The enabled test cases, by full name, in tree order.
std::string enabled_after(std::vector<std::string> const& filters) {
    // Makes sure the master suite is populated before the filters are applied to it.
    tree();
    fw::impl::setup_for_execution(fw::master_test_suite(), filters);
    std::string names;
    for (ut::test_unit const* tu : tree()) {
        if (tu->type != ut::type_case || !tu->is_enabled())
            continue;
        // Appended piece by piece: a prepended separator (" " + name) trips
        // g++ 12's -Wrestrict in optimised builds.
        if (!names.empty())
            names += ' ';
        names += tu->full_name();
    }
    return names;
}

} // namespace

MINITEST_CASE(filters_decide_which_cases_run) {
    std::string const defaults = "top s1/t1 s1/t2 s1/u1 s2/t4 s3/a_b s3/b_a";
    struct row {
        std::vector<std::string> filters;
        std::string enabled;
    };
    // A plain filter replaces the defaults, while + and ! adjust them: "+s2/t3" adds one case and
    // "!s1" removes three. Exclusion wins in either order, even over a dependency, as
    // "s2/t4:!s1/t2" leaves only s2/t4. A star counts at the start or end of a name but not in the
    // middle, so "s3/a*b" does not find a_b. A label on a suite reaches its cases, which is why
    // "@slow" selects both cases of s3.
    std::vector<row> const rows = {
        {{}, defaults},
        {{"::"}, defaults},
        {{"s1/t*"}, "s1/t1 s1/t2"},
        {{"!s1"}, "top s2/t4 s3/a_b s3/b_a"},
        {{"+s2/t3"}, "top s1/t1 s1/t2 s1/u1 s2/t3 s2/t4 s3/a_b s3/b_a"},
        {{"s1:!s1/t2"}, "s1/t1 s1/u1"},
        {{"!s1/t2:s1"}, "s1/t1 s1/u1"},
        {{"s1", "!s1/t2"}, "s1/t1 s1/u1"},
        {{"@slow"}, "s1/u1 s3/a_b s3/b_a"},
        {{"@nothing"}, ""},
        {{"s1,s2/*"}, "s1/t1 s1/t2 s1/u1 s2/t3 s2/t4"},
        {{"s2/t4"}, "s1/t2 s2/t4"},
        {{"s2/t4:!s1/t2"}, "s2/t4"},
        {{"*"}, "top s1/t1 s1/t2 s1/u1 s2/t3 s2/t4 s3/a_b s3/b_a"},
        // s1 is enabled alone as the ancestor of s2/t4's dependency before
        // its own turn comes; its other cases must still be enabled.
        {{"s1:s2"}, "s1/t1 s1/t2 s1/u1 s2/t3 s2/t4"},
        {{"**"}, ""},
        {{"s3/*_a"}, "s3/b_a"},
        {{"s3/a*"}, "s3/a_b"},
        {{"s3/*_*"}, "s3/a_b s3/b_a"},
        {{"s3/a*b"}, ""},
        {{"top/x"}, ""},
        {{"s1/t1/x"}, ""},
        {{"top"}, "top"},
        {{"/s1//t1/"}, "s1/t1"},
        {{"s1/,"}, ""},
    };
    for (row const& r : rows) {
        std::string filters;
        for (auto const& f : r.filters)
            filters += "[" + f + "]";
        // The bracketed filters prefix both sides, which leaves the comparison unchanged but shows
        // in a failure which row it came from.
        MINITEST_CHECK_EQUAL(filters + " " + enabled_after(r.filters), filters + " " + r.enabled);
    }
}

MINITEST_CASE(suites_follow_their_children) {
    enabled_after({"s1/t1"});
    ut::master_test_suite_t const& master = fw::master_test_suite();
    MINITEST_CHECK(master.is_enabled());
    // Enabling s1/t1 must enable its ancestors s1 and the master, while s2, with no enabled child,
    // stays off.
    MINITEST_CHECK(fw::get(master.get("s1"), ut::type_suite).is_enabled());
    MINITEST_CHECK(!fw::get(master.get("s2"), ut::type_suite).is_enabled());
    enabled_after({"**"});
    MINITEST_CHECK(!master.is_enabled());
}

MINITEST_CASE(bad_filters_are_setup_errors) {
    // An empty filter string is an error, unlike an empty list or "::". In the last two entries a
    // valid part does not rescue the invalid one.
    for (std::vector<std::string> const& filters :
         std::vector<std::vector<std::string>>{{""}, {"+"}, {"!"}, {"s1:+"}, {"s1", ""}}) {
        MINITEST_CHECK_THROWS(fw::impl::setup_for_execution(fw::master_test_suite(), filters),
                              fw::setup_error, [](auto const& e) {
                                  MINITEST_CHECK_EQUAL(std::string(e.what()),
                                                       std::string("Invalid filter specification"));
                              });
    }
}

MINITEST_CASE(included_dependencies_are_logged) {
    std::ostringstream log;
    ut::unit_test_log_t& dispatcher = ut::unit_test_log_t::instance();
    dispatcher.set_stream(log);
    dispatcher.set_threshold_level(ut::level_message);
    dispatcher.configure();
    enabled_after({"s2/t4"});
    // The dispatcher is a singleton and log is local, so the stream is put back before log goes
    // out of scope.
    dispatcher.set_stream(std::cout);
    MINITEST_CHECK(log.str().find("Including test case s1/t2 as a dependency of test case s2/t4") !=
                   std::string::npos);
}

MINITEST_MAIN()
