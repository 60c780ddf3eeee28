// A module whose tree quill_discover_tests has to read with care: labels on
// suites that their cases inherit, a label with a blank. With
// DISCOVER_MODULE_TREE=odd, cases whose names the --run_test grammar cannot
// select on their own; with DISCOVER_MODULE_TREE=counts, a failing case with
// dependents and a case its precondition skips, to be counted by CTest.
#define QUILL_TEST_MODULE discover_module
#define QUILL_TEST_NO_MAIN
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

#include <cstdlib>
#include <string>

namespace ut = quill::unit_test;

namespace {

void passes() {}

void fails() {
    QUILL_CHECK_MESSAGE(false, "the case that fails");
}

quill::test_tools::assertion_result never(ut::unit_id) {
    return false;
}

void build_counts_tree(ut::master_test_suite_t& master) {
    auto* counts = new ut::test_suite("counts", __FILE__, __LINE__);
    master.add(counts);
    counts->add(ut::make_test_case(&passes, "passes", __FILE__, __LINE__));
    ut::test_case* failing = ut::make_test_case(&fails, "fails", __FILE__, __LINE__);
    counts->add(failing);
    for (char const* name : {"d1", "d2", "d3", "d4", "d5"}) {
        ut::test_case* dependent = ut::make_test_case(&passes, name, __FILE__, __LINE__);
        counts->add(dependent);
        dependent->depends_on(failing);
    }
    ut::test_case* not_ready = ut::make_test_case(&passes, "not_ready", __FILE__, __LINE__);
    not_ready->add_precondition(&never);
    counts->add(not_ready);
}

bool build_tree() {
    ut::master_test_suite_t& master = ut::framework::master_test_suite();
    char const* const tree = std::getenv("DISCOVER_MODULE_TREE");
    if (tree != nullptr && std::string(tree) == "counts") {
        build_counts_tree(master);
        return true;
    }
    auto* vector = new ut::test_suite("vector", __FILE__, __LINE__);
    vector->add_label("vector");
    master.add(vector);
    vector->add(ut::make_test_case(&passes, "push_back", __FILE__, __LINE__));
    auto* nested = new ut::test_suite("nested", __FILE__, __LINE__);
    vector->add(nested);
    nested->add(ut::make_test_case(&passes, "grows", __FILE__, __LINE__));

    auto* labelled = new ut::test_suite("labelled", __FILE__, __LINE__);
    master.add(labelled);
    ut::test_case* both = ut::make_test_case(&passes, "two_labels", __FILE__, __LINE__);
    both->add_label("slow tests");
    both->add_label("fast");
    labelled->add(both);

    auto* odd = new ut::test_suite("odd", __FILE__, __LINE__);
    master.add(odd);
    if (tree != nullptr && std::string(tree) == "odd")
        for (char const* name : {"a,b", "a:b", "a|b", "a*"})
            odd->add(ut::make_test_case(&passes, name, __FILE__, __LINE__));
    odd->add(ut::make_test_case(&passes, "plain", __FILE__, __LINE__));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return ut::unit_test_main(&build_tree, argc, argv);
}
