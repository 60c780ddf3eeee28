// A module with its own main and a tree built by its initialisation function:
// the master suite keeps its default name. After the "--" marker, "fail_init"
// makes the initialisation fail and "throw_logic" makes it throw. Whatever
// the run, main's own argv is as it was before (exit code 3 otherwise).
#include <quill/test/framework.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_main.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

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
    std::vector<char*> const pointers(argv, argv + argc + 1);
    std::vector<std::string> const texts(argv, argv + argc);
    int const result = ut::unit_test_main(&init_module, argc, argv);
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != pointers[i] || argv[i] == nullptr || texts[i] != argv[i]) {
            std::fprintf(stderr, "argv[%d] changed\n", i);
            return 3;
        }
    }
    return argv[argc] == nullptr ? result : 3;
}
