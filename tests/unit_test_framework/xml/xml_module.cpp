// A test module with one unit of every outcome the XML log, the JUnit
// document and the XML report write: passing, failing, aborted, skipped and
// disabled cases, a suite that times out, fixtures that throw, nested
// suites, and names and texts that need escaping in XML.
#define QUILL_TEST_MODULE "xml/log checks"
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace ut = quill::unit_test;
namespace {

void register_case(void (*body)(), char const* name, char const* file, std::size_t line) {
    static_cast<void>(ut::ut_detail::auto_test_unit_registrar(
        ut::make_test_case(body, name, file, line), ut::decorator::collector_t::instance()));
}

} // namespace

QUILL_AUTO_TEST_SUITE(outcomes)

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_CHECK(1 + 1 == 2);
    QUILL_CHECK(2 + 2 == 4);
}

QUILL_AUTO_TEST_CASE(fails) {
    QUILL_TEST_MESSAGE("about to fail");
    QUILL_CHECK_MESSAGE(1 + 1 == 3, "one and one make " << 1 + 1);
}

QUILL_AUTO_TEST_CASE(warns) {
    QUILL_WARN(false);
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_CASE(throws) {
    QUILL_TEST_CHECKPOINT("before the throw");
    throw std::runtime_error("thrown out of the body");
}

QUILL_AUTO_TEST_CASE(disabled_case, *ut::disabled()) {}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(switched_off, *ut::disabled())
QUILL_AUTO_TEST_CASE(first) {}
QUILL_AUTO_TEST_CASE(second) {}
QUILL_AUTO_TEST_CASE(third) {}
QUILL_AUTO_TEST_SUITE_END()

// Skipped at run time: its dependency fails.
QUILL_AUTO_TEST_SUITE(dependent, *ut::depends_on("outcomes/fails"))
QUILL_AUTO_TEST_CASE(never_runs) {}
QUILL_AUTO_TEST_SUITE_END()

// The first case's fixture takes longer than the suite may; the second case
// finds the budget spent.
QUILL_AUTO_TEST_SUITE(slow, *ut::timeout(1))
QUILL_AUTO_TEST_CASE(
    slow_teardown,
    *ut::fixture([] {}, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); })) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(too_late) {}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(setup_throws,
                      *ut::fixture([] { throw std::runtime_error("suite setup failed"); }))
QUILL_AUTO_TEST_CASE(behind_the_fixture) {}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(teardown_throws,
                      *ut::fixture([] {}, [] { throw std::logic_error("suite teardown failed"); }))
QUILL_AUTO_TEST_CASE(before_the_teardown) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(outer)
QUILL_AUTO_TEST_SUITE(inner)
QUILL_AUTO_TEST_CASE(deep) {
    QUILL_CHECK(false);
}
QUILL_AUTO_TEST_SUITE_END()
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(texts)

void markup_in_name() {
    QUILL_CHECK(true);
}
void controls_in_name() {
    QUILL_CHECK(true);
}
[[maybe_unused]] static bool const registered = [] {
    register_case(&markup_in_name, "a<b & \"c\" 'd'", __FILE__, __LINE__);
    register_case(&controls_in_name, "bell\a and \x1b escape", __FILE__, __LINE__);
    return true;
}();

QUILL_AUTO_TEST_CASE(cdata_terminators) {
    QUILL_TEST_MESSAGE("first ]]> second ]]> end");
    QUILL_CHECK_MESSAGE(false, "markup <b> & ]]> inside ]]]]>");
    QUILL_TEST_CONTEXT("frame with ]]> in it") {
        QUILL_CHECK(false);
    }
    // A terminator spread over two values of one entry.
    ut::unit_test_log_t::instance()
        << ut::log::begin(__FILE__, __LINE__) << ut::level_error << quill::cstring("split ]]")
        << quill::cstring("> here") << ut::log::end();
}

QUILL_AUTO_TEST_CASE(control_characters) {
    QUILL_CHECK_MESSAGE(false, "nul[" << '\0' << "] bell[\a] tab[\t] esc[\x1b] del[\x7f]");
    QUILL_CHECK_MESSAGE(false,
                        "utf-8 [\xc3\xa9] broken [\xff\xc3] lone [\x80] fffe [\xef\xbf\xbe]");
    QUILL_CHECK_MESSAGE(false, "four bytes [\xf0\x9f\x98\x80] surrogate [\xed\xa0\x80] overlong "
                               "[\xc0\xaf] beyond [\xf4\x90\x80\x80] cut [\xe2\x82]");
}

QUILL_AUTO_TEST_CASE(exception_text) {
    throw std::runtime_error("<oops> & ]]> \x01 ]]>");
}

QUILL_AUTO_TEST_SUITE_END()
