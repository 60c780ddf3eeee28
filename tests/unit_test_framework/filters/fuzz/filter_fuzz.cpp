// Fuzzes the run filters: the input is a list of filter strings, one per
// line, applied to a small tree with labels and a dependency. Whatever the
// text, the states are decided or the grammar's setup error is raised, and
// every suite ends up enabled exactly when one of its children is.
#include <quill/test/framework.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/test_unit_filter.hpp>
#include <quill/test/unit_test_log.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace ut = quill::unit_test;
namespace fw = quill::unit_test::framework;

namespace {

void nothing() {}

std::vector<ut::test_suite*> build_tree() {
    ut::master_test_suite_t& master = fw::master_test_suite();
    std::vector<ut::test_suite*> suites{&master};
    ut::test_case* previous = nullptr;
    for (char const* suite_name : {"s1", "s2", "a*b"}) {
        auto* s = new ut::test_suite(suite_name, "f", 1);
        master.add(s);
        suites.push_back(s);
        for (char const* case_name : {"t1", "t2", "x_y"}) {
            ut::test_case* c = ut::make_test_case(&nothing, case_name, "f", 2);
            s->add(c);
            if (previous && case_name[0] == 't')
                c->depends_on(previous);
            previous = c;
        }
        s->add_label(suite_name);
    }
    master.add(ut::make_test_case(&nothing, "top", "f", 3));
    fw::finalize_setup_phase();
    return suites;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static std::vector<ut::test_suite*> const suites = build_tree();
    static std::ostringstream log;
    static bool const quiet = [] {
        ut::unit_test_log_t::instance().set_stream(log);
        return true;
    }();
    (void)quiet;

    std::vector<std::string> filters;
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            filters.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    try {
        fw::impl::setup_for_execution(fw::master_test_suite(), filters);
    } catch (fw::setup_error const&) {
        return 0;
    }
    for (ut::test_suite const* s : suites) {
        bool any = false;
        for (ut::unit_id child : s->children)
            any = any || fw::get(child, ut::type_any).is_enabled();
        if (any != s->is_enabled())
            __builtin_trap();
    }
    log.str("");
    return 0;
}
