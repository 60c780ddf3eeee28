// A module whose middle case ends the run the way RUN_END_WAY names:
//   hang          past its time limit
//   chatty_hang   the same, logging a passing check every 50 us meanwhile
//   abort, terminate, exit
//   segv          a fault; thread_segv on another thread
//   overflow      a stack overflow; thread_overflow on another thread
//   double_free   glibc's abort on a corrupted heap, with its lock held and a
//                 second thread alive
//   signal        writes the file "ready" and waits for a signal sent from
//                 outside (the check script sends it)
//   raise_sigterm raises SIGTERM itself (on Windows, the only sender)
//   observer_throws, observer_faults
//                 a user observer that throws, or faults, when told that the
//                 case starts
//   formatter_throws
//                 a user formatter beside the others that throws then
// slow runs a case without a time limit for longer than the watchdog would
// allow a limited one. A case runs before and two after.
#define QUILL_TEST_MODULE "run end"
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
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

// Recurses until the stack is gone (the volatile floor hides that from the
// compiler); each frame keeps its page-sized array live.
int volatile floor_depth = -1;
[[gnu::noinline]] int overflow_stack(int depth) {
    char volatile frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == floor_depth)
        return 0;
    return overflow_stack(depth + 1) + frame[0];
}

void overflow_logged() {
    QUILL_TEST_MESSAGE("about to overflow the stack");
    overflow_stack(0);
}

// A block too large for the allocator's per-thread caches, freed twice: the
// second free finds the corruption under the heap's lock and aborts (glibc;
// Wine's heap does not detect it, and the process goes on).
void double_free() {
    void* volatile block = std::malloc(4000);
    std::free(block);
    std::free(block);
}

class faulty_observer : public ut::global_configuration {
public:
    void test_unit_start(ut::test_unit const& tu) override {
        if (tu.name != "ends_the_run")
            return;
        if (way_is("observer_throws"))
            throw std::runtime_error("the observer fails");
        if (way_is("observer_faults"))
            first_page_write();
    }
};

faulty_observer const observer;

// A formatter that writes nothing and throws when the case starts; added
// beside the loggers of the command line by a global fixture.
class faulty_formatter : public ut::unit_test_log_formatter {
public:
    void log_start(std::ostream&, unsigned long) override {}
    void log_finish(std::ostream&) override {}
    void log_build_info(std::ostream&, bool) override {}
    void test_unit_start(std::ostream&, ut::test_unit const& tu) override {
        if (tu.name == "ends_the_run")
            throw std::runtime_error("the formatter fails");
    }
    void test_unit_finish(std::ostream&, ut::test_unit const&, unsigned long) override {}
    void log_exception_start(std::ostream&, ut::log_checkpoint_data const&,
                             quill::execution_exception const&) override {}
    void log_exception_finish(std::ostream&) override {}
    void log_entry_start(std::ostream&, ut::log_entry_data const&, log_entry_types) override {}
    void log_entry_value(std::ostream&, quill::cstring) override {}
    using ut::unit_test_log_formatter::log_entry_value;
    void log_entry_finish(std::ostream&) override {}
    void entry_context_start(std::ostream&, ut::log_level) override {}
    void log_entry_context(std::ostream&, ut::log_level, quill::cstring) override {}
    void entry_context_finish(std::ostream&, ut::log_level) override {}
};

struct faulty_formatter_added {
    faulty_formatter_added() {
        if (!way_is("formatter_throws"))
            return;
        ut::unit_test_log_t& log = ut::unit_test_log_t::instance();
        log.add_formatter(new faulty_formatter);
        log.set_threshold_level(ut::format_custom, ut::level_test_suite);
        log.configure();
    }
};
QUILL_GLOBAL_FIXTURE(faulty_formatter_added);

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
    if (way_is("chatty_hang"))
        for (;;) {
            QUILL_CHECK(true);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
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
    if (way_is("overflow"))
        overflow_logged();
    if (way_is("thread_overflow"))
        std::thread(&overflow_logged).join();
    if (way_is("double_free")) {
        std::thread bystander([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
        double_free();
        bystander.join();
    }
    if (way_is("raise_sigterm"))
        std::raise(SIGTERM);
    if (way_is("signal")) {
        if (std::FILE* ready = std::fopen("ready", "w"))
            std::fclose(ready);
        for (int i = 0; i < 600; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
