// A module with its own main and a tree built by its initialisation function:
// the master suite keeps its default name. After the "--" marker, "fail_init"
// makes the initialisation fail and "throw_logic" makes it throw.
#include <quill/test/framework.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_main.hpp>

#include <stdexcept>
#include <string>

namespace ut = quill::unit_test;

namespace {

void passes() {}

bool has_argument(char const* wanted) {
    ut::master_test_suite_t const& master = ut::framework::master_test_suite();
    for (int i = 1; i < master.arg_count; ++i)
        if (std::string(master.arg_values[i]) == wanted)
            return true;
    return false;
}

bool init_module() {
    auto* s = new ut::test_suite("s", "main", 10);
    ut::framework::master_test_suite().add(s);
    s->add(ut::make_test_case(&passes, "c", "main", 20));
    if (has_argument("throw_logic"))
        throw std::logic_error("the module refuses");
    return !has_argument("fail_init");
}

} // namespace

int main(int argc, char* argv[]) {
    return ut::unit_test_main(&init_module, argc, argv);
}
