// The test tree: ids and limits, names, the registry, suites and traversal.
#include "tree_support.hpp"

#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include <string>
#include <vector>

using namespace tree_test;
using quill::cstring;

namespace {

// Unit ids and the tree are shared by the whole process, so each case declares this first. Locals
// are destroyed in reverse order, which makes the clearing the last step, after the case has
// finished with its references into the tree.
struct fresh_tree {
    ~fresh_tree() { fw::clear(); }
};

// Records a traversal as "<suite", ">suite" and case names.
class walk_recorder : public ut::test_tree_visitor {
public:
    using ut::test_tree_visitor::visit;
    void visit(ut::test_case const& tc) override { lines.push_back(tc.name); }
    // The opening line is recorded before the answer is given, so a refused suite still leaves
    // "<name" in the list.
    bool test_suite_start(ut::test_suite const& ts) override {
        lines.push_back("<" + ts.name);
        return ts.name != refuse;
    }
    void test_suite_finish(ut::test_suite const& ts) override { lines.push_back(">" + ts.name); }

    std::vector<std::string> lines;
    // Compared with the stored suite name, that is, the name after normalisation.
    std::string refuse;
};

} // namespace

MINITEST_CASE(ids_start_at_one_for_suites_and_at_0x10000_for_cases) {
    fresh_tree fresh;
    // This must come before any other suite: the master suite takes id 1, which is why "s" gets 2.
    MINITEST_CHECK_EQUAL(master().id, 1u);
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& c = tcase(s, "c");
    MINITEST_CHECK_EQUAL(s.id, 2u);
    MINITEST_CHECK_EQUAL(c.id, 0x10000u);
    // Kind is read from the id alone: 0xFFFF is still a suite and 0x10000 is the first case.
    MINITEST_CHECK_EQUAL(ut::test_id_2_unit_type(1), ut::type_suite);
    MINITEST_CHECK_EQUAL(ut::test_id_2_unit_type(0xFFFF), ut::type_suite);
    MINITEST_CHECK_EQUAL(ut::test_id_2_unit_type(0x10000), ut::type_case);

    walk_recorder walk;
    // The setup phase was not finalised, so the case's state is still state_invalid; passing true
    // makes the walk ignore states. Starting from a case id visits just that case, which gives the
    // lone "c" ahead of "<s|c|>s".
    ut::traverse_test_tree(0x10000u, walk, true);
    ut::traverse_test_tree(2u, walk, true);
    MINITEST_CHECK_EQUAL(join(walk.lines), std::string("c|<s|c|>s"));

    MINITEST_CHECK_EQUAL(std::string(master().type_name.str()), "module");
    MINITEST_CHECK_EQUAL(std::string(s.type_name.str()), "suite");
    MINITEST_CHECK_EQUAL(std::string(c.type_name.str()), "case");
    MINITEST_CHECK_EQUAL(master().default_state, ut::state_enabled);
    MINITEST_CHECK_EQUAL(s.default_state, ut::state_inherit);
    MINITEST_CHECK_EQUAL(c.current_state, ut::state_invalid);
    MINITEST_CHECK_EQUAL(master().name, std::string("Master Test Suite"));
}

MINITEST_CASE(registration_is_refused_once_and_at_the_suite_limit) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& c = tcase(s, "c");
    // Builds a checker for the exception text. The inner lambda copies only the pointer, which is
    // fine for string literals because they live as long as the program.
    auto check_text = [](char const* expected) {
        return [expected](fw::setup_error const& e) {
            MINITEST_CHECK_EQUAL(what_of(e), std::string(expected));
        };
    };
    // The constructors have already registered both units, so registering either by hand is a
    // second attempt.
    MINITEST_CHECK_THROWS(fw::register_test_unit(&c), fw::setup_error,
                          check_text("test case already registered"));
    MINITEST_CHECK_THROWS(fw::register_test_unit(&s), fw::setup_error,
                          check_text("test suite already registered"));

    // Suites 3 .. 0xFEFF are accepted; the counter then stands at 0xFF00.
    std::vector<ut::test_suite*> many;
    // Ids 1 and 2 belong to the master suite and "s", so the loop starts at 3. The new suites are
    // never added to a parent; construction alone uses up an id.
    for (ut::unit_id id = 3; id < ut::suite_id_limit; ++id)
        many.push_back(new ut::test_suite("x", "", 0));
    MINITEST_CHECK_EQUAL(many.back()->id, 0xFEFFu);
    // The constructor itself throws, so no suite object results and the language releases the
    // memory from new.
    MINITEST_CHECK_THROWS(new ut::test_suite("y", "", 0), fw::setup_error,
                          check_text("too many test suites"));
    // Cases still register: their counter is separate.
    MINITEST_CHECK_EQUAL((new ut::test_case("d", [] {}))->id, 0x10001u);
}

MINITEST_CASE(suite_names_are_normalised_and_case_names_kept) {
    fresh_tree fresh;
    struct row {
        char const* given;
        char const* stored;
    };
    // In the first row the leading '&' and the outer spaces go, and ':', '/' and ',' each become
    // '_'. Only one leading '&' is dropped, so "&&a" keeps its second, and a space inside a name
    // stays.
    row const rows[] = {{"&  a:b/c,d  ", "a_b_c_d"},
                        {"x*y@z+w!v", "x_y_z_w_v"},
                        {"&&a", "&a"},
                        {"   ", ""},
                        {" in ner ", "in ner"}};
    for (row const& r : rows) {
        // The suite constructor and the free function get the same input, so the two must agree on
        // every row, including the one that ends up empty.
        ut::test_suite& s = suite(master(), r.given);
        MINITEST_CHECK_EQUAL(s.name, std::string(r.stored));
        MINITEST_CHECK_EQUAL(ut::ut_detail::normalize_test_case_name(r.given),
                             std::string(r.stored));
    }
    // A case given the first row's text keeps it unchanged, outer spaces and separators included.
    MINITEST_CHECK_EQUAL(tcase(master(), "&  a:b/c,d  ").name, std::string("&  a:b/c,d  "));
}

MINITEST_CASE(full_names_leave_out_the_master_suite) {
    fresh_tree fresh;
    ut::test_case& top = tcase(master(), "t");
    ut::test_suite& s = suite(master(), "s");
    ut::test_suite& inner = suite(s, "i");
    ut::test_case& deep = tcase(inner, "t");
    // Never added to a suite, so there is no parent to put in front and the full name is the bare
    // name.
    ut::test_case& loose = *new ut::test_case("loose", [] {});
    MINITEST_CHECK_EQUAL(top.full_name(), std::string("t"));
    MINITEST_CHECK_EQUAL(deep.full_name(), std::string("s/i/t"));
    MINITEST_CHECK_EQUAL(master().full_name(), std::string("Master Test Suite"));
    MINITEST_CHECK_EQUAL(loose.full_name(), std::string("loose"));
}

MINITEST_CASE(unknown_ids_and_wrong_kinds_are_internal_errors) {
    fresh_tree fresh;
    ut::test_case& c = tcase(master(), "c");
    auto check_text = [](char const* expected) {
        return [expected](fw::internal_error const& e) {
            MINITEST_CHECK_EQUAL(what_of(e), std::string(expected));
        };
    };
    // The id exists here and only the requested kind is wrong, which gives a different message
    // from an id that was never handed out.
    MINITEST_CHECK_THROWS(fw::get(c.id, ut::type_suite), fw::internal_error,
                          check_text("Invalid test unit type"));
    MINITEST_CHECK_THROWS(fw::get(master().id, ut::type_case), fw::internal_error,
                          check_text("Invalid test unit type"));
    // This value lies in the range for cases, but only 0x10000 has been assigned.
    MINITEST_CHECK_THROWS(fw::get(0x12345u, ut::type_any), fw::internal_error,
                          check_text("Invalid test unit id"));
    MINITEST_CHECK_THROWS(fw::get(ut::invalid_unit_id, ut::type_any), fw::internal_error,
                          check_text("Invalid test unit id"));
    // Comparing addresses shows that the lookup returns the registered object itself and not a
    // copy.
    MINITEST_CHECK(&fw::get(c.id, ut::type_any) == &c);
    // No unit is running: nothing is made up.
    MINITEST_CHECK_THROWS(fw::current_test_unit(), fw::internal_error, [](auto const&) {});
}

MINITEST_CASE(suite_children_add_remove_and_lookup) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& a = tcase(s, "a");
    ut::test_case& b = tcase(s, "b");
    ut::test_case& c = tcase(s, "c");
    MINITEST_CHECK_EQUAL(s.size(), 3u);
    MINITEST_CHECK_EQUAL(a.parent_id, s.id);
    MINITEST_CHECK_EQUAL(s.get("b"), b.id);
    // Lookup is case-sensitive, and a miss returns invalid_unit_id, whose value 0xFFFFFFFF is
    // checked on the next line, instead of throwing.
    MINITEST_CHECK_EQUAL(s.get("B"), ut::invalid_unit_id);
    MINITEST_CHECK_EQUAL(s.get("x"), 0xFFFFFFFFu);
    // Removing an id that is not a child changes nothing and raises no error.
    s.remove(0x7777u);
    MINITEST_CHECK_EQUAL(s.size(), 3u);
    s.remove(b.id);
    MINITEST_CHECK_EQUAL(s.size(), 2u);
    // Removal closes the gap and keeps the order: a, b, c becomes a, c.
    MINITEST_CHECK_EQUAL(s.children[0], a.id);
    MINITEST_CHECK_EQUAL(s.children[1], c.id);

    ut::test_case& timed = *new ut::test_case("timed", [] {});
    s.add(&timed, 0, 7);
    MINITEST_CHECK_EQUAL(timed.timeout, 7u);
    s.add(&timed, 0, 0); // the timeout is always set, a second add appends again
    MINITEST_CHECK_EQUAL(timed.timeout, 0u);
}

MINITEST_CASE(expected_failures_are_summed_upward) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    auto* c = new ut::test_case("c", [] {});
    // The second argument is the failure allowance; it is added to the case and to every suite
    // above it, so all three counts read 2.
    s.add(c, 2);
    MINITEST_CHECK_EQUAL(c->expected_failures, 2u);
    MINITEST_CHECK_EQUAL(s.expected_failures, 2u);
    MINITEST_CHECK_EQUAL(master().expected_failures, 2u);
    // Raising the allowance after the case has its parent also climbs the tree, taking each level
    // from 2 to 3.
    c->increase_exp_fail(1);
    MINITEST_CHECK_EQUAL(c->expected_failures, 3u);
    MINITEST_CHECK_EQUAL(s.expected_failures, 3u);
    MINITEST_CHECK_EQUAL(master().expected_failures, 3u);

    // A unit that already carries an allowance brings it along.
    ut::test_suite& other = suite(master(), "other");
    auto* d = new ut::test_case("d", [] {});
    // The field is set directly while the case has no parent, so no suite learns of it until add()
    // passes the 4 on. The master suite then holds 3 + 4 = 7, while "other" holds only its own 4.
    d->expected_failures = 4;
    other.add(d);
    MINITEST_CHECK_EQUAL(other.expected_failures, 4u);
    MINITEST_CHECK_EQUAL(master().expected_failures, 7u);
}

MINITEST_CASE(duplicate_child_names_are_a_setup_error) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    tcase(s, "x");
    // A suite and a case clash here, so names must be unique among all children of a suite, not
    // just within one kind.
    suite(s, "x");
    MINITEST_CHECK_THROWS(
        s.check_for_duplicate_test_cases(), fw::setup_error, [](fw::setup_error const& e) {
            MINITEST_CHECK_EQUAL(what_of(e),
                                 std::string("test unit with name 'x' registered multiple times "
                                             "in the test suite 's'"));
        });
    // Finalising runs into the same duplicate, so a tree like this cannot get as far as a run.
    MINITEST_CHECK_THROWS(fw::finalize_setup_phase(), fw::setup_error, [](auto const&) {});
}

MINITEST_CASE(the_master_suite_takes_no_dependency) {
    fresh_tree fresh;
    ut::test_case& c = tcase(master(), "c");
    MINITEST_CHECK_THROWS(master().depends_on(&c), fw::setup_error, [](fw::setup_error const& e) {
        MINITEST_CHECK_EQUAL(what_of(e),
                             std::string("Can't add dependency to the master test suite"));
    });
    // The opposite direction is allowed, and repeating it stores a second entry: dependencies are
    // not deduplicated.
    c.depends_on(&master());
    c.depends_on(&master());
    MINITEST_CHECK_EQUAL(c.dependencies.size(), 2u);
}

MINITEST_CASE(labels_match_exactly) {
    fresh_tree fresh;
    ut::test_case& c = tcase(master(), "c");
    c.add_label("slow");
    c.add_label("net");
    MINITEST_CHECK(c.has_label("slow"));
    // A change of case and a mere prefix both fail to match.
    MINITEST_CHECK(!c.has_label("Slow"));
    MINITEST_CHECK(!c.has_label("slo"));
    MINITEST_CHECK_EQUAL(c.labels.size(), 2u);
}

MINITEST_CASE(traversal_survives_removal_of_the_current_child) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& a = tcase(s, "a");
    tcase(s, "b");
    tcase(s, "c");

    // Changes the child list from inside the visit. If the walk simply stepped an index over the
    // live list, removing "a" would move "b" to index 0, the step to index 1 would land on "c",
    // and "b" would be missed.
    class remover : public walk_recorder {
    public:
        using walk_recorder::visit;
        void visit(ut::test_case const& tc) override {
            // Recorded before the removal, so "a" still appears in the result.
            walk_recorder::visit(tc);
            if (tc.name == "a") {
                ut::test_suite& parent = fw::get<ut::test_suite>(tc.parent_id);
                parent.remove(tc.id);
                // Children added meanwhile are not visited.
                parent.add(new ut::test_case("late", [] {}));
                // add() appends, so the last child is "late"; taking it out again leaves b and c.
                parent.remove(parent.children.back());
            }
        }
    } v;
    ut::traverse_test_tree(s, v, true);
    MINITEST_CHECK_EQUAL(join(v.lines), std::string("<s|a|b|c|>s"));
    // Keeps the otherwise unused reference from causing a compiler warning.
    static_cast<void>(a);
}

MINITEST_CASE(a_refused_suite_start_skips_children_and_finish) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    tcase(s, "a");
    tcase(master(), "b");
    walk_recorder v;
    v.refuse = "s";
    ut::traverse_test_tree(master(), v, true);
    // "<s" appears with neither "a" nor ">s" after it, while the sibling "b" is still visited: a
    // refusal ends that suite only, not the walk.
    MINITEST_CHECK_EQUAL(join(v.lines), std::string("<Master Test Suite|<s|b|>Master Test Suite"));
}

MINITEST_CASE(traversal_passes_over_disabled_units_unless_told_otherwise) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& a = tcase(s, "a");
    ut::test_case& b = tcase(s, "b");
    // States are set by hand because nothing here finalises the setup phase, which leaves a case
    // in state_invalid.
    master().current_state = ut::state_enabled;
    s.current_state = ut::state_enabled;
    a.current_state = ut::state_disabled;
    b.current_state = ut::state_enabled;
    walk_recorder v;
    ut::traverse_test_tree(s, v);
    MINITEST_CHECK_EQUAL(join(v.lines), std::string("<s|b|>s"));
    // With the suite itself disabled, even its opening line is missing, although "b" below it is
    // still enabled.
    s.current_state = ut::state_disabled;
    walk_recorder none;
    ut::traverse_test_tree(s.id, none);
    MINITEST_CHECK(none.lines.empty());

    // Both the counter and the traversal are told to ignore states, so "a" and "b" are counted
    // although "a" and their suite are disabled.
    ut::test_case_counter all(true);
    ut::traverse_test_tree(master(), all, true);
    MINITEST_CHECK_EQUAL(all.count, 2u);
}

MINITEST_CASE(automatic_suites_reopen_by_raw_name) {
    fresh_tree fresh;
    using ut::ut_detail::auto_test_unit_registrar;
    ut::decorator::collector_t& d = ut::decorator::collector_t::instance();

    // Registrars do their work in their constructors, so the order of these declarations is the
    // nesting: a name opens a suite, a case goes into the suite that is open, and 0 closes it.
    auto_test_unit_registrar open_s("s", "f.cpp", 1, d);
    auto_test_unit_registrar a(new ut::test_case("a", [] {}), d);
    auto_test_unit_registrar close_s(0);
    auto_test_unit_registrar reopen("s", "g.cpp", 9, d);
    auto_test_unit_registrar b(new ut::test_case("b", [] {}), d);
    auto_test_unit_registrar close_again(0);
    MINITEST_CHECK_EQUAL(master().size(), 1u);
    ut::test_suite& s = fw::get<ut::test_suite>(master().children[0]);
    MINITEST_CHECK_EQUAL(s.size(), 2u);
    // Reopening keeps the file given at the first opening; "g.cpp" is not taken over.
    MINITEST_CHECK_EQUAL(std::string(s.file.str()), std::string("f.cpp"));

    // The search uses the raw name: "a:b" is stored as "a_b" and not found again.
    auto_test_unit_registrar odd("a:b", "f.cpp", 2, d);
    auto_test_unit_registrar odd_end(0);
    auto_test_unit_registrar odd_again("a:b", "f.cpp", 3, d);
    auto_test_unit_registrar odd_again_end(0);
    // "s" plus two separate suites that are both stored as "a_b" make three.
    MINITEST_CHECK_EQUAL(master().size(), 3u);

    // Every suite is closed by now, so this case lands in the master suite. Opening a suite "c"
    // next finds the case by name and fails when it is fetched as a suite.
    auto_test_unit_registrar c(new ut::test_case("c", [] {}), d);
    MINITEST_CHECK_THROWS(auto_test_unit_registrar("c", "f.cpp", 4, d), fw::internal_error,
                          [](fw::internal_error const& e) {
                              MINITEST_CHECK_EQUAL(what_of(e),
                                                   std::string("Invalid test unit type"));
                          });

    // An unbalanced end keeps the master suite at the bottom.
    auto_test_unit_registrar extra_end(0);
    auto_test_unit_registrar extra_end2(0);
    MINITEST_CHECK(&fw::current_auto_test_suite() == &master());
}

MINITEST_CASE(clearing_destroys_every_unit_and_starts_again) {
    {
        // The inner block ends this object's life early, so the tree is already cleared when the
        // checks below run.
        fresh_tree fresh;
        suite(suite(master(), "s"), "t");
        tcase(master(), "c");
    }
    // Id 2 was the suite "s" before the clearing.
    MINITEST_CHECK_THROWS(fw::get(2u, ut::type_any), fw::internal_error, [](auto const&) {});
    fresh_tree fresh;
    MINITEST_CHECK_EQUAL(master().id, 1u);
    MINITEST_CHECK_EQUAL(master().size(), 0u);
    // The case counter restarts too: "c" gets the same first id again.
    MINITEST_CHECK_EQUAL(tcase(master(), "c").id, 0x10000u);
}

MINITEST_CASE(master_suite_name_setter_strips_quotes) {
    fresh_tree fresh;
    // The name is set from the constructor. The text has two quotes in front and one behind, and
    // all three are gone from the stored name.
    fw::impl::master_test_suite_name_setter set("\"\"my module\"");
    MINITEST_CHECK_EQUAL(master().name, std::string("my module"));
    fw::impl::master_test_suite_name_setter plain("plain");
    MINITEST_CHECK_EQUAL(master().name, std::string("plain"));
}

MINITEST_MAIN()
