// Links every installed Quill library and checks that each reports the
// version of the headers it was found with.
#include <quill/context.hpp>
#include <quill/fiber.hpp>
#include <quill/function.hpp>
#include <quill/linked_version.hpp>
#include <quill/utils/basic_cstring.hpp>
#include <quill/version.hpp>

#include <cstdio>

namespace {

int mismatches = 0;

void expect(char const* library, char const* version) {
    quill::cstring const expected = QUILL_VERSION_STRING;
    bool const same = quill::cstring(version) == expected;
    std::printf("%s %s%s\n", library, version, same ? "" : " (headers differ)");
    mismatches += same ? 0 : 1;
}

} // namespace

int main() {
    expect("quill_unit_test_framework", quill_unit_test_framework_version());
    expect("quill_prg_exec_monitor", quill_prg_exec_monitor_version());
    expect("quill_fiber", quill_fiber_version());
    expect("quill_context", quill_context_version());
#if defined(QUILL_CONSUMER_HAS_FILESYSTEM)
    expect("quill_filesystem", quill_filesystem_version());
#endif
    quill::function<int()> answer = [] { return 42; };
    return mismatches == 0 && answer() == 42 ? 0 : 1;
}
