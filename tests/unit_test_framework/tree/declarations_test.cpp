// The declaration macros: what they register, with which names, decorators
// and fixtures, across two files of one module.
#include "tree_support.hpp"

#include <quill/test/unit_test_suite.hpp>

#include <string>
#include <vector>

using namespace tree_test;

// Declares units with the macros, then checks the tree they built and the order in which a run
// calls bodies and fixtures. Each body and fixture appends a line to one log, which is also used
// from the second source file; being a local static, it exists from the first call on, whichever
// file gets there first. The first test looks at the tree as registered, the second adds a suite
// by hand, finalises, runs and compares the log.
std::vector<std::string>& declaration_log() {
    static std::vector<std::string> log;
    return log;
}

namespace {

void note(std::string const& s) {
    declaration_log().push_back(s);
}

// Used as the fixture of a single case and of a whole suite. The log shows the order around a
// body: built, setup, body, teardown, destroyed.
struct counter_fixture {
    counter_fixture() { note("fixture built"); }
    ~counter_fixture() { note("fixture destroyed"); }
    void setup() { note("fixture setup"); }
    void teardown() { note("fixture teardown"); }
    int value = 41;
};

// Spans the entire run, so its two lines must be the first and the last of the log.
struct whole_run {
    whole_run() { note("global up"); }
    ~whole_run() { note("global down"); }
};

struct unit_fixture {
    unit_fixture() { note("unit fixture built"); }
    ~unit_fixture() { note("unit fixture destroyed"); }
};

// A plain function, registered by hand in init_module instead of through a declaring macro.
void manual_body() {
    note("manual");
}

} // namespace

QUILL_GLOBAL_FIXTURE(whole_run);

QUILL_AUTO_TEST_CASE(top_level) {
    note("top_level");
}

// The leading * starts the list and each further * adds to it, so this case carries three
// decorators.
QUILL_AUTO_TEST_CASE(decorated, *quill::unit_test::label("slow") * quill::unit_test::timeout(2) *
                                    quill::unit_test::description("takes time")) {
    note("decorated");
}

// The second source file reopens this suite under the same name. Its case joins the ones below
// instead of forming another suite.
QUILL_AUTO_TEST_SUITE(shared, *quill::unit_test::label("s"))

QUILL_AUTO_TEST_CASE(from_first_file) {
    note("shared/from_first_file");
}

// Applies to the unit declared next, switched_off, whose body must then never reach the log.
QUILL_TEST_DECORATOR(*quill::unit_test::disabled())
QUILL_AUTO_TEST_CASE(switched_off) {
    note("never");
}

// The body can use the fixture's members directly: value is 41, so it logs 42.
QUILL_FIXTURE_TEST_CASE(with_fixture, counter_fixture) {
    note("body sees " + std::to_string(value + 1));
}

// Here the fixture comes as a decorator. It surrounds the body, but its members can't be reached
// from it.
QUILL_AUTO_TEST_CASE(with_decorator_fixture, *quill::unit_test::fixture<unit_fixture>()) {
    note("with_decorator_fixture");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(fixtured, counter_fixture, *quill::unit_test::depends_on("top_level"))

QUILL_AUTO_TEST_CASE(one) {
    note("fixtured/one " + std::to_string(value));
}

QUILL_AUTO_TEST_SUITE_END()

namespace {

bool init_module() {
    // The colon is not kept in the stored name; the unit is later found as "manual_ suite". The
    // case takes its name from the macro's argument, "&manual_body".
    ut::test_suite* manual = QUILL_TEST_SUITE("manual: suite");
    manual->add(QUILL_TEST_CASE(&manual_body));
    fw::master_test_suite().add(manual);
    return true;
}

// Walks down from the master suite, one piece of the path at a time. For "shared/switched_off" the
// first slash is at 6, so the piece is "shared" and the next starts at 7; then no slash is left
// and the rest is the last piece. An empty path gives the master suite. Each piece before a slash
// must name a suite, since the cast doesn't check it.
ut::test_unit const& unit(std::string const& path) {
    ut::test_unit const* tu = &fw::master_test_suite();
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t const slash = path.find('/', start);
        // When no slash is left, slash is npos and the length exceeds what remains, so substr
        // takes the rest.
        std::string const piece = path.substr(start, slash - start);
        ut::unit_id const id = static_cast<ut::test_suite const*>(tu)->get(piece);
        if (id == ut::invalid_unit_id)
            throw std::runtime_error("no unit " + path);
        tu = &fw::get(id, ut::type_any);
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return *tu;
}

} // namespace

MINITEST_CASE(the_macros_build_the_tree_with_raw_case_names) {
    // Files register in an order of the linker's choosing; within a file, in
    // declaration order.
    ut::test_suite const& m = fw::master_test_suite();
    // These checks need the tree as the macros left it. The next test adds the manual suite to the
    // same master suite, which would show up in this list.
    std::vector<std::string> names;
    for (ut::unit_id id : m.children)
        names.push_back(fw::get(id, ut::type_any).name);
    // The position of this suite depends on which file registers first, so it is taken out before
    // the order is compared.
    std::erase(names, std::string("shared"));
    MINITEST_CHECK_EQUAL(join(names), std::string("top_level|decorated|fixtured"));
    ut::test_suite const& shared = fw::get<ut::test_suite>(unit("shared").id);
    // One suite for both files.
    MINITEST_CHECK_EQUAL(shared.size(), 5u);
    std::vector<std::string> in_shared;
    for (ut::unit_id id : shared.children)
        in_shared.push_back(fw::get(id, ut::type_any).name);
    // Likewise, the case from the other file may come before or after the four of this one.
    std::erase(in_shared, std::string("from_second_file"));
    MINITEST_CHECK_EQUAL(join(in_shared), std::string("from_first_file|switched_off|with_fixture|"
                                                      "with_decorator_fixture"));
    ut::test_unit const& decorated = unit("decorated");
    // The decorators are only stored so far; their effects are checked after finalisation in the
    // next test.
    MINITEST_CHECK_EQUAL(decorated.decorators.size(), 3u);
    MINITEST_CHECK(std::string(decorated.file.str()).find("declarations_test.cpp") !=
                   std::string::npos);
    MINITEST_CHECK(decorated.line > 0);
}

MINITEST_CASE(the_module_runs_with_its_fixtures_and_decorators) {
    configure();
    fw::register_observer(ut::results_collector_t::instance());
    recorder rec;
    fw::register_observer(rec);

    // The manual suite must be in place before finalisation, which applies the decorators and
    // resolves the dependency on top_level.
    MINITEST_CHECK(init_module());
    fw::finalize_setup_phase();
    MINITEST_CHECK_EQUAL(unit("decorated").timeout, 2u);
    MINITEST_CHECK_EQUAL(unit("decorated").description, std::string("takes time"));
    MINITEST_CHECK(unit("decorated").has_label("slow"));
    MINITEST_CHECK(unit("shared").has_label("s"));
    MINITEST_CHECK_EQUAL(unit("shared/switched_off").default_state, ut::state_disabled);
    MINITEST_CHECK_EQUAL(unit("fixtured").dependencies.size(), 1u);
    MINITEST_CHECK_EQUAL(unit("manual_ suite/&manual_body").full_name(),
                         std::string("manual_ suite/&manual_body"));

    // Cleared so that the log begins with the run itself; the check for "global up" at the start
    // relies on it.
    declaration_log().clear();
    fw::run();
    std::string const log = join(declaration_log());
    auto has = [&log](std::string const& part) { return log.find(part) != std::string::npos; };
    // Searching backwards from position 0 can match only at the very start of the log.
    MINITEST_CHECK(log.rfind("global up|", 0) == 0);
    MINITEST_CHECK(has("top_level|decorated|"));
    // One unbroken piece of the log: nothing may come between these lines, and switched_off leaves
    // no trace between the first case and the fixture.
    MINITEST_CHECK(has("shared/from_first_file|fixture built|fixture setup|body sees 42|"
                       "fixture teardown|fixture destroyed|unit fixture built|"
                       "with_decorator_fixture|unit fixture destroyed|"));
    // Looked up on its own, because its place among the cases depends on the order in which the
    // files registered.
    MINITEST_CHECK(has("shared/from_second_file|"));
    MINITEST_CHECK(has("|manual|"));
    MINITEST_CHECK(!has("never"));
    // The suite with a dependency ranks after its siblings and runs last.
    std::string const tail = "|fixture built|fixture setup|fixtured/one 41|fixture teardown|"
                             "fixture destroyed|global down";
    // The length is compared first, since the subtraction would wrap around for a log shorter than
    // the tail.
    MINITEST_CHECK(log.size() > tail.size() && log.substr(log.size() - tail.size()) == tail);
    MINITEST_CHECK(rec.text().find("skipped shared/switched_off: disabled") != std::string::npos);
    MINITEST_CHECK(
        ut::results_collector_t::instance().results(fw::master_test_suite().id).passed());
    fw::shutdown();
}

MINITEST_MAIN()
