// One case for each way a case can end: passing (with output on both
// streams), failing a check, throwing, faulting, aborting, exiting,
// terminating, hanging past its limit, corrupting the heap (glibc only; the
// address sanitizer reports that itself), and a flaky case that fails on its
// first run and passes on the next (it counts its runs in the file
// "flaky.count" of the working directory).
#define QUILL_TEST_MODULE outcomes
#include <quill/test/unit_test.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace ut = quill::unit_test;

namespace {

// A write to the first page, which is never mapped; the volatile address
// keeps the compiler from proving it null and dropping the store.
void first_page_write() {
    std::uintptr_t volatile address = 0x10;
    *reinterpret_cast<int volatile*>(address) = 1;
}

int runs_so_far() {
    int runs = 0;
    std::ifstream in("flaky.count");
    in >> runs;
    return runs;
}

} // namespace

QUILL_AUTO_TEST_CASE(passes) {
    std::cout << "to standard output" << std::endl;
    std::cerr << "to standard error" << std::endl;
    QUILL_TEST_MESSAGE("a message");
    QUILL_CHECK(1 + 1 == 2);
}

QUILL_AUTO_TEST_CASE(fails_a_check) {
    int const sum = 2;
    QUILL_TEST_INFO("the context");
    QUILL_CHECK_EQUAL(sum, 3);
}

QUILL_AUTO_TEST_CASE(throws) {
    QUILL_CHECK(true);
    throw std::runtime_error("thrown by the case");
}

QUILL_AUTO_TEST_CASE(faults) {
    QUILL_CHECK(true);
    first_page_write();
}

QUILL_AUTO_TEST_CASE(aborts) {
    QUILL_CHECK(true);
    std::abort();
}

QUILL_AUTO_TEST_CASE(exits) {
    QUILL_CHECK(true);
    std::exit(3);
}

QUILL_AUTO_TEST_CASE(terminates) {
    QUILL_CHECK(true);
    std::terminate();
}

QUILL_AUTO_TEST_CASE(hangs, *ut::timeout(1)) {
    QUILL_CHECK(true);
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A block too large for the allocator's per-thread caches, freed twice:
// glibc finds the corruption and aborts.
QUILL_AUTO_TEST_CASE(corrupts_heap) {
    QUILL_CHECK(true);
    void* volatile block = std::malloc(4000);
    std::free(block);
    std::free(block);
}
#endif

QUILL_AUTO_TEST_CASE(flaky) {
    int const runs = runs_so_far();
    std::ofstream("flaky.count") << runs + 1;
    std::cout << "run " << runs + 1 << std::endl;
    QUILL_CHECK_MESSAGE(runs > 0, "the first run fails");
}
