// Every linked Quill library reports the version of the headers it was found
// with: the consumer did not pick up a stray copy of another release.
#include <quill/linked_version.hpp>
#include <quill/utils/basic_cstring.hpp>
#include <quill/version.hpp>

#include <cstdio>

int consumer_version_mismatches() {
    struct library {
        char const* name;
        char const* version;
    };
    library const libraries[] = {
        {"quill_unit_test_framework", quill_unit_test_framework_version()},
        {"quill_prg_exec_monitor", quill_prg_exec_monitor_version()},
        {"quill_fiber", quill_fiber_version()},
        {"quill_context", quill_context_version()},
#if defined(QUILL_CONSUMER_HAS_FILESYSTEM)
        {"quill_filesystem", quill_filesystem_version()},
#endif
    };
    int mismatches = 0;
    for (library const& l : libraries) {
        bool const same = quill::cstring(l.version) == quill::cstring(QUILL_VERSION_STRING);
        if (!same)
            std::fprintf(stderr, "%s %s: the headers are %s\n", l.name, l.version,
                         QUILL_VERSION_STRING);
        mismatches += same ? 0 : 1;
    }
    return mismatches;
}
