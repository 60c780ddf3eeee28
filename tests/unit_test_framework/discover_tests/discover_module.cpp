// A module whose tree quill_discover_tests has to read with care: labels on
// suites that their cases inherit, a label with a blank, and cases whose names
// the --run_test grammar cannot select on their own.
#define QUILL_TEST_MODULE discover_module
#define QUILL_TEST_NO_MAIN
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

namespace ut = quill::unit_test;

namespace {

void passes() {}

bool build_tree() {
    ut::master_test_suite_t& master = ut::framework::master_test_suite();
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
    for (char const* name : {"a,b", "a:b", "a|b", "a*"})
        odd->add(ut::make_test_case(&passes, name, __FILE__, __LINE__));
    odd->add(ut::make_test_case(&passes, "plain", __FILE__, __LINE__));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return ut::unit_test_main(&build_tree, argc, argv);
}
