// A module whose middle case ends the run the way RUN_END_WAY names: hang
// (past its time limit), abort, terminate, exit, segv, thread_segv (a fault
// on another thread); slow runs a case without a time limit for longer than
// the watchdog would allow a limited one. A case runs before and two after.
#define QUILL_TEST_MODULE "run end"
#include <quill/test/unit_test.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace ut = quill::unit_test;

namespace {

bool way_is(char const* way) {
    char const* const chosen = std::getenv("RUN_END_WAY");
    return chosen != nullptr && std::strcmp(chosen, way) == 0;
}

// A write to the first page, which is never mapped; not through a null
// pointer, which the undefined-behaviour sanitizer would stop first.
void first_page_write() {
    std::uintptr_t volatile address = 0x10;
    *reinterpret_cast<int volatile*>(address) = 1;
}

} // namespace

QUILL_AUTO_TEST_SUITE(first)

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_TEST_MESSAGE("the first case runs");
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(dying)

QUILL_AUTO_TEST_CASE(ends_the_run, *ut::timeout(1)) {
    QUILL_CHECK(true);
    if (way_is("hang"))
        for (;;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (way_is("abort"))
        std::abort();
    if (way_is("terminate"))
        std::terminate();
    if (way_is("exit"))
        std::exit(0);
    if (way_is("segv"))
        first_page_write();
    if (way_is("thread_segv"))
        std::thread(&first_page_write).join();
}

QUILL_AUTO_TEST_CASE(slow_without_limit) {
    if (way_is("slow"))
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(last)

QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_CASE(never_runs_either) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()
