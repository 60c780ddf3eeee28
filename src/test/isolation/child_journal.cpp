/*
 * Turns what test cases do in a child process into records on a channel to the parent.
 * start_child_journal opens the channel and, unless the child serves a death check, installs a
 * logger and an observer whose callbacks encode records into one shared buffer. Their records are
 * kept only while a case is being recorded, between its start and its finish or the last words.
 * The buffer is written out at case ends, when it fills up, on request, and when the process is
 * about to die, where one closing record follows whatever was still waiting.
 */
#include "test/isolation/child_journal.hpp"

#include "test/isolation/child_process.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quill::unit_test::isolation {

namespace {

// Records wait in a buffer of fixed room (never reallocated, so that last
// words written from another thread read it safely) until a case ends or the
// room is used up.
class channel_buffer {
public:
    static constexpr std::size_t room = 256 * 1024;

    // Reserving once is enough: add() flushes before an append would pass the room, so the bytes
    // stay where flush_at_death may be reading them without the lock.
    explicit channel_buffer(channel_writer channel) : m_channel(channel) { m_buffer.reserve(room); }

    // The record is encoded whole in m_record under the lock, then appended. An encoder must not
    // add to the same buffer itself, as the mutex is not recursive.
    template <class Encode>
    void add(Encode const& encode) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_record.clear();
        record_writer w(m_record);
        encode(w);
        w.end();
        // With 262000 bytes waiting, a record of 200 would make 262200, over the room of 262144:
        // the waiting bytes go out first and the buffer then holds just the 200.
        if (m_buffer.size() + m_record.size() > room)
            flush_locked();
        // A record larger than the whole room bypasses the buffer. Order is kept, because the test
        // above has already sent everything that came before it.
        if (m_record.size() > room) {
            m_channel.write(m_record.data(), m_record.size());
            return;
        }
        m_buffer.append(m_record);
        // Stored after the bytes are in place, so that a reader without the lock sees complete
        // records only; a thread stopped in the middle of the append leaves its partial record
        // uncounted.
        m_committed.store(m_buffer.size(), std::memory_order_release);
    }

    void flush() {
        std::lock_guard<std::mutex> const lock(m_mutex);
        flush_locked();
    }

    // At a case's end: what waits goes out unless the cases are coming so
    // fast that one write for several is worth the wait (a write to a pipe
    // costs the parent a wake-up, and tens of microseconds under Wine).
    void flush_after_case(unsigned long elapsed_microseconds) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const now = std::chrono::steady_clock::now();
        // A case of 50 microseconds ending 300 microseconds after the last flush, with 10 KB
        // waiting, stays in the buffer; one that took 250 goes out at once, as does anything from
        // 128 KB upwards.
        if (elapsed_microseconds >= 200 || now - m_last_flush >= std::chrono::milliseconds(1) ||
            m_buffer.size() >= room / 2)
            flush_locked();
    }

    // From a thread that writes the end while another may be dying inside
    // add(): the complete records go out, then `tail`.
    void flush_at_death(std::string const& tail) noexcept {
        // The lock may belong to a thread that will never release it, so the wait is bounded: 100
        // tries, 10 ms apart, about one second in all. After that the write goes ahead without it.
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        for (int i = 0; i < 100 && !lock.try_lock(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::size_t const committed = m_committed.load(std::memory_order_acquire);
        m_channel.write(m_buffer.data(), committed);
        // Zeroed so that a second call does not send the same records again. The string itself is
        // cleared only under the lock, since otherwise another thread may still be appending to
        // it.
        m_committed.store(0);
        if (lock.owns_lock())
            m_buffer.clear();
        m_channel.write(tail.data(), tail.size());
    }

    channel_writer const& channel() const noexcept { return m_channel; }

private:
    // The caller holds m_mutex. The time is noted even when nothing waits, so the millisecond in
    // flush_after_case counts from the last attempt.
    void flush_locked() {
        m_last_flush = std::chrono::steady_clock::now();
        if (m_buffer.empty())
            return;
        m_channel.write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        m_committed.store(0, std::memory_order_release);
    }

    channel_writer m_channel;
    std::mutex m_mutex;
    std::string m_buffer;
    std::string m_record;
    // Length of the part of m_buffer that consists of complete records; the one thing
    // flush_at_death relies on when it has no lock.
    std::atomic<std::size_t> m_committed{0};
    std::chrono::steady_clock::time_point m_last_flush;
};

// Null until start_child_journal has opened the channel, hence the null checks in the functions
// that may run without one.
channel_buffer* the_channel = nullptr;
std::atomic<bool> child_started{false};
// While false, the free add() below drops records, so log calls and notifications between cases
// leave no trace.
std::atomic<bool> recording{false};
// Read by child_last_words to find whose counts to send; invalid between cases.
std::atomic<unit_id> current_case{invalid_unit_id};

case_counts counts_of(unit_id id) {
    test_results const& r = results_collector_t::instance().results(id);
    case_counts c;
    c.passed = r.assertions_passed;
    c.failed = r.assertions_failed;
    c.warned = r.warnings_failed;
    c.expected_failures = r.expected_failures;
    c.aborted = r.is_aborted;
    c.timed_out = r.is_timed_out;
    return c;
}

// What the case wrote is in the files up to here.
void flush_standard_streams() {
    // The C++ streams and C stdio may each hold output back, so both are flushed before an offset
    // is read or the process ends.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

// The gate for the observer's and the formatter's records. The encoder is not even called when
// nothing is being recorded.
template <class Encode>
void add(Encode const& encode) {
    if (recording.load(std::memory_order_relaxed) && the_channel != nullptr)
        the_channel->add(encode);
}

// Copies nothing: the view is valid only as long as the characters behind s.
std::string_view view(cstring s) {
    return std::string_view(s.begin(), s.size());
}

// Code, message, file, line, function (see recorded_exception).
void write_exception(record_writer& w, execution_exception const& ex) {
    execution_exception::location const& at = ex.origin();
    w.u32(static_cast<std::uint32_t>(ex.failure()))
        .text(view(ex.message()))
        .text(view(at.file))
        .u64(at.line)
        .text(view(at.function));
}

// First to hear that a case ends and last to hear that it starts: what it
// records lies inside the case, and the parent tells its own observers of
// the case's start and end itself.
class journal_observer : public test_observer {
public:
    explicit journal_observer(bool observe_passes) : m_observe_passes(observe_passes) {}

    void test_unit_start(test_unit const& tu) override {
        if (tu.type != type_case)
            return;
        // Flushed before the offsets are read, so that output still buffered from before the case
        // falls in front of them and is not taken for the case's own.
        flush_standard_streams();
        std::uint64_t const out = standard_output_offset();
        std::uint64_t const err = standard_error_offset();
        std::string const name = tu.full_name();
        current_case = tu.id;
        // Must precede the add below, which would otherwise drop the case_begin record.
        recording = true;
        add([&](record_writer& w) {
            w.begin(record::case_begin).u32(tu.id).text(name).u64(out).u64(err);
        });
        // The parent watches a case with a time limit from its start.
        if (tu.timeout != 0)
            the_channel->flush();
    }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        // Passes over suites, and a case whose recording last words have already stopped: that one
        // gets no case_end.
        if (tu.id != current_case.load() || !recording)
            return;
        flush_standard_streams();
        std::uint64_t const out = standard_output_offset();
        std::uint64_t const err = standard_error_offset();
        case_counts const counts = counts_of(tu.id);
        add([&](record_writer& w) {
            w.begin(record::case_end)
                .u32(tu.id)
                .u32(static_cast<std::uint32_t>(elapsed))
                .counts(counts)
                .u64(out)
                .u64(err);
        });
        // Only after case_end has been added, as the gate would reject that record too.
        recording = false;
        current_case = invalid_unit_id;
        the_channel->flush_after_case(elapsed);
    }
    void assertion_result(unit_test::assertion_result ar) override {
        if (ar == assertion_passed && !m_observe_passes)
            return;
        add([ar](record_writer& w) {
            w.begin(record::observed_assertion).u32(static_cast<std::uint32_t>(ar));
        });
    }
    void exception_caught(execution_exception const& ex) override {
        add([&ex](record_writer& w) { write_exception(w.begin(record::observed_exception), ex); });
    }
    void test_unit_aborted(test_unit const& tu) override {
        add([&tu](record_writer& w) { w.begin(record::observed_unit_aborted).u32(tu.id); });
    }
    void test_unit_timed_out(test_unit const& tu) override {
        add([&tu](record_writer& w) { w.begin(record::observed_unit_timed_out).u32(tu.id); });
    }
    // Observers are kept in ascending priority, so the largest value comes last in an ascending
    // walk and first in a descending one.
    int priority() override { return std::numeric_limits<int>::max(); }
    bool wants_passing_assertions() override { return m_observe_passes; }

private:
    bool m_observe_passes;
};

// The one logger of a child: every call within a case becomes a record.
class journal_formatter : public unit_test_log_formatter {
public:
    explicit journal_formatter(bool log_passes) : m_log_passes(log_passes) {}

    // The empty overrides cover the log as a whole and the units' starts and finishes, which are
    // not recorded from here. The stream arguments are ignored throughout.
    void log_start(std::ostream&, unsigned long) override {}
    void log_finish(std::ostream&) override {}
    void log_build_info(std::ostream&, bool) override {}
    void test_unit_start(std::ostream&, test_unit const&) override {}
    void test_unit_finish(std::ostream&, test_unit const&, unsigned long) override {}
    void test_unit_skipped(std::ostream&, test_unit const&, cstring) override {}
    // The observer records the same event under a kind of its own, which keeps logger calls and
    // observer calls apart in the journal.
    void test_unit_aborted(std::ostream&, test_unit const& tu) override {
        add([&tu](record_writer& w) { w.begin(record::log_unit_aborted).u32(tu.id); });
    }
    void test_unit_timed_out(std::ostream&, test_unit const& tu) override {
        add([&tu](record_writer& w) { w.begin(record::log_unit_timed_out).u32(tu.id); });
    }
    void log_exception_start(std::ostream&, log_checkpoint_data const& checkpoint,
                             execution_exception const& ex) override {
        add([&](record_writer& w) {
            w.begin(record::log_exception_start)
                .text(view(checkpoint.m_file_name))
                .u64(checkpoint.m_line)
                .text(checkpoint.m_message);
            write_exception(w, ex);
        });
    }
    void log_exception_finish(std::ostream&) override {
        add([](record_writer& w) { w.begin(record::log_exception_finish); });
    }
    // Values, contexts and the finish carry no reference to their entry; their order after this
    // record alone ties them to it.
    void log_entry_start(std::ostream&, log_entry_data const& entry,
                         log_entry_types kind) override {
        add([&](record_writer& w) {
            w.begin(record::log_entry_start)
                .text(entry.m_file_name)
                .u64(entry.m_line)
                .u32(static_cast<std::uint32_t>(entry.m_level))
                .u32(static_cast<std::uint32_t>(kind));
        });
    }
    using unit_test_log_formatter::log_entry_value;
    void log_entry_value(std::ostream&, cstring value) override {
        add([value](record_writer& w) { w.begin(record::log_entry_value).text(view(value)); });
    }
    void log_entry_finish(std::ostream&) override {
        add([](record_writer& w) { w.begin(record::log_entry_finish); });
    }
    void entry_context_start(std::ostream&, log_level level) override {
        add([level](record_writer& w) {
            w.begin(record::log_context_start).u32(static_cast<std::uint32_t>(level));
        });
    }
    void log_entry_context(std::ostream&, log_level level, cstring text) override {
        add([&](record_writer& w) {
            w.begin(record::log_context).u32(static_cast<std::uint32_t>(level)).text(view(text));
        });
    }
    void entry_context_finish(std::ostream&, log_level level) override {
        add([level](record_writer& w) {
            w.begin(record::log_context_finish).u32(static_cast<std::uint32_t>(level));
        });
    }
    bool wants_passing_assertions() const override { return m_log_passes; }

private:
    bool m_log_passes;
};

// Where the child's log and report go: nowhere.
std::ostream& null_stream() {
    // A stream without a buffer discards whatever is written to it.
    static std::ostream stream(nullptr);
    return stream;
}

} // namespace

void start_child_journal(child_request const& request) {
    channel_writer const channel = channel_writer::from_environment(channel_variable);
    if (!channel.valid())
        throw framework::setup_error(std::string(child_variable) + " is set, but " +
                                     channel_variable + " names no open channel");
    // Kept for the whole process: last words may come from its very end.
    the_channel = new channel_buffer(channel);

    unit_test_log_t& log = unit_test_log_t::instance();
    // A death check needs neither logger nor observer: its outcome travels in the single record
    // that end_death_check_process writes.
    if (request.for_death_check()) {
        log.set_threshold_level(level_nothing);
    } else {
        log.set_formatter(new journal_formatter(request.log_passes));
        log.set_threshold_level(format_custom, request.threshold);
        log.set_stream(format_custom, null_stream());
        // Static because the framework keeps a pointer to it after this function returns.
        static journal_observer observer(request.observe_passes);
        framework::register_observer(observer);
    }
    log.configure();
    results_reporter::set_level(report_no);
    results_reporter::set_stream(null_stream());
    // Set last, so that is_child and child_last_words answer true only once the channel and the
    // log are set up.
    child_started = true;
}

void flush_child_journal() {
    if (the_channel != nullptr)
        the_channel->flush();
}

bool is_child() noexcept {
    return child_started.load();
}

// False means this is no started child and nothing was sent. True is returned even when writing
// the words failed.
bool child_last_words(execution_exception::failure_code code, char const* reason) noexcept {
    if (!child_started.load() || the_channel == nullptr)
        return false;
    try {
        // Stops further case records, so that a finish notification arriving later adds no
        // case_end.
        recording = false;
        unit_id const id = current_case.load();
        case_counts const counts = id == invalid_unit_id ? case_counts() : counts_of(id);
        // Encoded into a string of its own, because add() would wait without limit for a mutex
        // that a dead thread may hold.
        std::string tail;
        record_writer w(tail);
        w.begin(record::last_words)
            .u32(static_cast<std::uint32_t>(code))
            .text(reason != nullptr ? reason : "")
            .counts(counts);
        w.end();
        flush_standard_streams();
        the_channel->flush_at_death(tail);
    } catch (...) {
        // The parent says what it can from the exit status alone.
    }
    return true;
}

void note_case_not_run(unit_id id, std::string const& why) {
    if (the_channel == nullptr)
        return;
    // Goes to the buffer directly: a case that never ran has no recording in progress, and the
    // free add() would drop the record.
    the_channel->add([&](record_writer& w) { w.begin(record::case_not_run).u32(id).text(why); });
    the_channel->flush();
}

void end_death_check_process(record outcome, std::string_view text) noexcept {
    try {
        if (the_channel != nullptr) {
            std::string tail;
            record_writer w(tail);
            w.begin(outcome).text(text);
            w.end();
            flush_standard_streams();
            the_channel->flush_at_death(tail);
        }
    } catch (...) {
    }
    // Skips exit handlers and static destructors, and need not flush stdio, hence the explicit
    // flush above. The status is 0 whatever the outcome, which only the record tells.
    std::_Exit(0);
}

} // namespace quill::unit_test::isolation
