// Names that the JUnit document's sanitising would make one: "x y" and
// "x_y" in one suite, and a case c in the suite "a.b" and in the suite b
// inside a. Each keeps an identity of its own; one of each pair fails.
#define QUILL_TEST_MODULE colliding
#define QUILL_TEST_NO_MAIN
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

namespace ut = quill::unit_test;

namespace {

void passes() {
    QUILL_CHECK(true);
}

void fails() {
    QUILL_CHECK_MESSAGE(false, "fails on purpose");
}

bool build_tree() {
    ut::master_test_suite_t& master = ut::framework::master_test_suite();
    auto* s = new ut::test_suite("s", __FILE__, __LINE__);
    master.add(s);
    s->add(ut::make_test_case(&passes, "x y", __FILE__, __LINE__));
    s->add(ut::make_test_case(&fails, "x_y", __FILE__, __LINE__));
    // Taken already by the second of the two above, were it named so.
    s->add(ut::make_test_case(&passes, "x_y#2", __FILE__, __LINE__));

    auto* dotted = new ut::test_suite("a.b", __FILE__, __LINE__);
    master.add(dotted);
    dotted->add(ut::make_test_case(&passes, "c", __FILE__, __LINE__));
    auto* a = new ut::test_suite("a", __FILE__, __LINE__);
    master.add(a);
    auto* b = new ut::test_suite("b", __FILE__, __LINE__);
    a->add(b);
    b->add(ut::make_test_case(&fails, "c", __FILE__, __LINE__));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return ut::unit_test_main(&build_tree, argc, argv);
}
