// Child processes of a test module: this executable started again, told by
// ISOLATION_CHILD_DO what to do before main (child_behaviour.cpp), its
// channel, streams, status and environment checked here.
#define QUILL_TEST_MODULE isolation_child_process
#include <quill/test/framework.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test.hpp>

#include "child_behaviour.hpp"
#include "test/isolation/child_process.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quill::unit_test::isolation;
namespace behaviour = isolation_test;

// The text is a verb with an optional argument after one space: from "exit 3" the child takes
// "exit" and "3" and calls exit(3). Callers append further changes, such as the path of a hold
// file, to the returned list before they start the child.
std::vector<environment_change> asking(std::string const& what) {
    std::vector<environment_change> changes{{behaviour::action_variable, what}};
#if defined(__SANITIZE_ADDRESS__)
    // The faults the test raises are the child's status, not a report.
    changes.push_back({"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:detect_leaks=0"});
#endif
    return changes;
}

// Blocks until read_channel returns 0, which comes only when no process holds the writing end any
// more. A payload of 1 << 20 bytes takes at least 16 rounds of this 65536-byte buffer.
std::string read_to_end(child_process& child) {
    std::string bytes;
    char buffer[65536];
    while (std::size_t const n = child.read_channel(buffer, sizeof buffer))
        bytes.append(buffer, n);
    return bytes;
}

struct outcome {
    std::string channel;
    exit_status status;
};

// The channel is drained before the wait: a child with more to write than the channel can buffer
// could not exit until someone reads, and both sides would wait for each other. The capture files
// are declared first so that they outlive the child that writes to them.
outcome run(std::vector<environment_change> const& changes) {
    capture_file out, err;
    child_process child(changes, out, err, behaviour::channel_variable);
    outcome o;
    o.channel = read_to_end(child);
    o.status = child.wait();
    return o;
}

// A file that holds lingering children while it exists; removed at the
// latest when the deadline passes, so that a leaked channel end shows as a
// late end of file instead of a hang.
class hold_file {
public:
    // The clock count in the name keeps two runs from sharing a file. The file is written before
    // the constructor returns, so a child given the path cannot find it missing and end early.
    explicit hold_file(char const* tag)
        : m_path(std::filesystem::temp_directory_path() /
                 ("quill-isolation-" + std::string(tag) + "-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        std::ofstream(m_path) << "hold";
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // False only when 20 seconds pass with m_released still unset; the predicate also
            // covers a release that came before this wait began. The limit is shorter than the 60
            // seconds after which a lingering child gives up by itself, so a leaked channel end is
            // recorded here first.
            if (!m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_released; }))
                m_timed_out = true;
            // The wait has taken the mutex again by now. After a release by the test this call
            // finds m_released set and removes nothing.
            release_locked();
        });
    }
    // The release wakes the watchdog, so the join returns promptly instead of sitting out the 20
    // seconds. The join must come before the members go, since the thread uses the mutex and the
    // flags, and destroying a joinable thread terminates the process.
    ~hold_file() {
        release();
        m_watchdog.join();
    }
    std::string path() const { return m_path.string(); }
    // May be called repeatedly: the tests call it early and the destructor calls it again.
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        release_locked();
        m_done.notify_all();
    }
    // Whether the deadline released the children rather than the test.
    bool timed_out() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timed_out;
    }

private:
    // The caller must hold m_mutex. Up to 1000 attempts 5 ms apart make about five seconds of
    // retrying; a file that is already gone is no error and ends the loop at once.
    void release_locked() {
        // Retried while something still has it open (Windows refuses then).
        std::error_code error;
        for (int attempt = 0; !m_released && attempt < 1000; ++attempt) {
            std::filesystem::remove(m_path, error);
            if (!error)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_released = true;
    }
    std::filesystem::path m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_released = false;
    bool m_timed_out = false;
    std::thread m_watchdog;
};

} // namespace

QUILL_AUTO_TEST_CASE(channel_carries_the_bytes_in_order) {
    // Zero bytes must give an immediate end of file, 4097 is one past a 4096-byte boundary, and 1
    // << 20 exceeds the read buffer, so its pieces must be joined in order.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4097}, std::size_t{1} << 20}) {
        QUILL_TEST_CONTEXT("payload of " << size << " bytes") {
            outcome const o = run(asking("bytes " + std::to_string(size)));
            QUILL_TEST(o.channel.size() == size);
            // The inner parentheses reduce the comparison to a bool before the macro sees it, so
            // the macro is not handed two strings of up to a megabyte.
            QUILL_TEST((o.channel == behaviour::payload(size)));
            QUILL_TEST(describe(o.status) == "exited with code 0");
        }
    }
}

QUILL_AUTO_TEST_CASE(status_tells_how_the_child_ended) {
    struct row {
        char const* action;
        exit_status::kind_t kind;
        // An exit code, a signal number or an exception code, depending on kind.
        std::uint32_t value;
        char const* text;
    };
    row const rows[] = {
        {"exit 0", exit_status::exited, 0, "exited with code 0"},
        {"exit 3", exit_status::exited, 3, "exited with code 3"},
#if defined(_WIN32)
        {"abort", exit_status::exited, 3, "exited with code 3"},
        {"fault", exit_status::exception, 0xC0000005u,
         "ended by exception code 0xC0000005 (access violation)"},
#else
        {"abort", exit_status::signalled, SIGABRT, "killed by signal SIGABRT"},
        {"fault", exit_status::signalled, SIGSEGV, "killed by signal SIGSEGV"},
#endif
    };
    for (row const& r : rows) {
        QUILL_TEST_CONTEXT("child asked to " << r.action) {
            outcome const o = run(asking(r.action));
            QUILL_TEST(o.status.kind == r.kind);
            QUILL_TEST(o.status.value == r.value);
            QUILL_TEST(describe(o.status) == r.text);
        }
    }
}

QUILL_AUTO_TEST_CASE(describe_names_signals_and_exception_codes) {
    struct row {
        exit_status status;
        char const* text;
    };
    // No child is started here, so the signal and exception rows are checked on every platform. A
    // number without a known name is described by the number alone, and exception codes are padded
    // to eight digits, as in 0x0000ABCD.
    row const rows[] = {
        {{exit_status::exited, 255}, "exited with code 255"},
        {{exit_status::signalled, SIGSEGV}, "killed by signal SIGSEGV"},
        {{exit_status::signalled, 99}, "killed by signal 99"},
        {{exit_status::exception, 0xC00000FDu},
         "ended by exception code 0xC00000FD (stack overflow)"},
        {{exit_status::exception, 0xC0000409u},
         "ended by exception code 0xC0000409 (stack buffer overrun)"},
        {{exit_status::exception, 0x80000003u}, "ended by exception code 0x80000003 (breakpoint)"},
        {{exit_status::exception, 0xE06D7363u}, "ended by exception code 0xE06D7363"},
        {{exit_status::exception, 0x0000ABCDu}, "ended by exception code 0x0000ABCD"},
    };
    for (row const& r : rows)
        QUILL_TEST(describe(r.status) == r.text);
}

QUILL_AUTO_TEST_CASE(kill_from_another_thread_ends_a_waited_child) {
    capture_file out, err;
    child_process child(asking("sleep"), out, err, behaviour::channel_variable);
    char ready = 0;
    // The byte shows that the child has passed its start-up and reached its endless sleep, so
    // nothing but the kill can end it.
    QUILL_REQUIRE(child.read_channel(&ready, 1) == 1);
    std::thread killer([&child] {
        // The pause gives the main thread time to block in wait(), which is the situation under
        // test.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        child.kill();
    });
    exit_status const status = child.wait();
    killer.join();
#if defined(_WIN32)
    QUILL_TEST(describe(status) == "ended by exception code 0xC000013A (control-C exit)");
#else
    QUILL_TEST(describe(status) == "killed by signal SIGKILL");
#endif
    // Ended once: the same status again, a kill that does nothing, no more bytes.
    child.kill();
    exit_status const again = child.wait();
    QUILL_TEST((again.kind == status.kind && again.value == status.value));
    QUILL_TEST(child.read_channel(&ready, 1) == 0u);
}

QUILL_AUTO_TEST_CASE(standard_streams_are_captured_apart_and_read_by_range) {
    capture_file out, err;
    child_process child(asking("print"), out, err, behaviour::channel_variable);
    std::string const offsets = read_to_end(child);
    QUILL_REQUIRE(child.wait().kind == exit_status::exited);
    // The child's offsets after each write: stdout, stderr, stdout.
    unsigned long long first = 0, second = 0, third = 0;
    // The child sends "21 17 53 ": 21 bytes on stdout, 17 on stderr, then 32 more on stdout.
    QUILL_REQUIRE(std::sscanf(offsets.c_str(), "%llu %llu %llu", &first, &second, &third) == 3);
    QUILL_TEST(out.read(0, first) == behaviour::first_output);
    QUILL_TEST(err.read(0, second) == behaviour::error_output);
    QUILL_TEST(out.read(first, third) == behaviour::second_output);
    QUILL_TEST(out.read(0) == std::string(behaviour::first_output) + behaviour::second_output);
    QUILL_TEST(out.size() == third);
    QUILL_TEST(err.size() == second);
    // Ranges are half open: 2 to 4 gives the two bytes at offsets 2 and 3, "rs". The checks after
    // this one expect an empty string, not an error, for a range that starts at or past the end,
    // or that ends before it starts.
    QUILL_TEST(out.read(2, 4) == std::string(behaviour::first_output).substr(2, 2));
    QUILL_TEST(out.read(third, UINT64_MAX).empty());
    QUILL_TEST(out.read(third + 10, third + 20).empty());
    QUILL_TEST(err.read(5, 2).empty());
}

QUILL_AUTO_TEST_CASE(environment_is_this_one_with_the_changes) {
    // The test's own environment has ISOLATION_INHERITED and ISOLATION_REMOVED
    // (CMakeLists.txt).
    std::vector<environment_change> changes = asking("environment");
    // Only the first equals sign separates name from value; the later ones must arrive as part of
    // the value.
    changes.push_back({"ISOLATION_SET", std::string("a value = with = signs")});
    // nullopt removes a variable, and doing so for one that is not set, as in the next line, must
    // be harmless.
    changes.push_back({"ISOLATION_REMOVED", std::nullopt});
    changes.push_back({"ISOLATION_NEVER_THERE", std::nullopt});
    outcome const o = run(changes);
    // The order is that of the child's own list of names, not that of the changes.
    QUILL_TEST(o.channel == "ISOLATION_SET=a value = with = signs\n"
                            "ISOLATION_REMOVED unset\n"
                            "ISOLATION_INHERITED=kept as it was\n"
                            "ISOLATION_NEVER_THERE unset\n");
}

QUILL_AUTO_TEST_CASE(arguments_are_the_ones_this_process_got) {
    std::vector<std::string> const mine = behaviour::raw_arguments();
    // The module's own, after "--": those CMakeLists.txt gives.
    auto& master = quill::unit_test::framework::master_test_suite();
    // The entry at index 0 is skipped, leaving the three arguments compared below.
    std::vector<std::string> const given(master.arg_values + 1,
                                         master.arg_values + master.arg_count);
    // A space, quotes and a backslash are the characters most easily damaged when arguments are
    // joined into one command line and split again.
    QUILL_TEST((given == std::vector<std::string>{"with space", "say \"hi\"", "back\\slash"}));
    outcome const o = run(asking("arguments"));
    std::string expected;
    for (std::string const& a : mine)
        expected += a + '\n';
    QUILL_TEST(o.channel == expected);
}

QUILL_AUTO_TEST_CASE(a_grandchild_does_not_hold_the_channel) {
    hold_file hold("grandchild");
    std::vector<environment_change> changes = asking("grandchild");
    // The child changes only the action for the grandchild it starts, so this path reaches the
    // grandchild by inheritance.
    changes.push_back({behaviour::hold_variable, hold.path()});
    // Were the grandchild holding the channel, this call would block until the watchdog removed
    // the file, and timed_out() would tell.
    outcome const o = run(changes);
    // The end of file came while the grandchild still lingered.
    QUILL_TEST(!hold.timed_out());
    QUILL_TEST(o.channel == "channel kept from children\ngrandchild up\n");
    QUILL_TEST(describe(o.status) == "exited with code 0");
}

// Children started at once from several threads each hold only their own
// channel: the quick ones see their end of file while the lingering ones,
// started alongside, still run.
QUILL_AUTO_TEST_CASE(children_started_from_many_threads_see_their_own_end) {
    constexpr int threads = 8;
    constexpr int quick_per_thread = 4;
    hold_file hold("threads");
    // Shared by all the threads, which only read it once it is complete.
    std::vector<environment_change> linger = asking("linger");
    linger.push_back({behaviour::hold_variable, hold.path()});

    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int> quick_done{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Failures are gathered under the mutex and reported by the main thread after the
            // joins.
            auto note = [&](std::string what) {
                std::lock_guard<std::mutex> lock(mutex);
                failures.push_back("thread " + std::to_string(t) + ": " + what);
            };
            try {
                capture_file out, err;
                child_process lingering(linger, out, err, behaviour::channel_variable);
                for (int i = 0; i < quick_per_thread; ++i) {
                    // Sizes differ between children, so bytes from another child's channel would
                    // show: thread 3 asks for 3002 bytes in its round 2, thread 0 for none in its
                    // round 0.
                    std::size_t const size = static_cast<std::size_t>(1000 * t + i);
                    outcome const o = run(asking("bytes " + std::to_string(size)));
                    if (o.channel != behaviour::payload(size) ||
                        o.status.kind != exit_status::exited || o.status.value != 0)
                        note("quick child " + std::to_string(i) + " " + describe(o.status));
                }
                // Only the last thread to finish its quick children gets 8 here, so every
                // lingering child that started is held until then. If a thread throws earlier the
                // count stays short, and the watchdog frees the others.
                if (++quick_done == threads)
                    hold.release();
                // Must follow the count above: the lingering child closes its channel only when
                // the file is gone, so reading to the end any sooner would keep this thread from
                // being counted.
                if (read_to_end(lingering) != "u")
                    note("lingering child's channel");
                if (describe(lingering.wait()) != "exited with code 0")
                    note("lingering child's status");
            } catch (std::exception const& e) {
                // An exception leaving the thread's function would terminate the whole module.
                note(e.what());
            }
        });
    for (std::thread& t : pool)
        t.join();
    QUILL_TEST(!hold.timed_out());
    for (std::string const& f : failures)
        QUILL_TEST_MESSAGE(f);
    QUILL_TEST(failures.empty());
}

QUILL_AUTO_TEST_CASE(destroying_a_running_child_ends_it) {
    auto const start = std::chrono::steady_clock::now();
    {
        capture_file out, err;
        // Declared after the capture files and so destroyed before them. The child sleeps without
        // end, so leaving this block depends on the destructor ending it.
        child_process child(asking("sleep"), out, err, behaviour::channel_variable);
        char ready = 0;
        QUILL_REQUIRE(child.read_channel(&ready, 1) == 1);
    }
    QUILL_TEST(std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
}

// A missing channel is reported by valid() and by a false return from write, not by an exception;
// the child side turns such a false into exit code 90.
QUILL_AUTO_TEST_CASE(a_writer_without_a_channel_is_invalid) {
    QUILL_TEST(!channel_writer().valid());
    QUILL_TEST(!channel_writer().write("x", 1));
    QUILL_TEST(!channel_writer::from_environment("ISOLATION_NEVER_THERE").valid());
    // The module's own environment names no channel (CMakeLists.txt sets one).
    QUILL_TEST(!channel_writer::from_environment("ISOLATION_BAD_CHANNEL").valid());
    QUILL_TEST(!channel_writer::from_environment(nullptr).valid());
}
