/*
 * Runs test cases in child processes, several at once if asked, and gives the results back in the
 * order the walk asks for them. The constructor starts the first batches; a reader thread per
 * child files its records under the case's current attempt, and when the child ends it charges a
 * broken-off case, requeues the rest and starts more children. run_case waits for its case to be
 * done, enforcing deadlines meanwhile, then replays the attempts. One mutex guards the scheduling
 * state, and a condition variable tells the walk of progress.
 */
#include "test/isolation/isolated_runner.hpp"

#include "test/framework_state.hpp"
#include "test/isolation/case_attempt.hpp"
#include "test/isolation/child_start.hpp"
#include "test/log/log_dispatch_state.hpp"
#include "test/run_end/watchdog.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/unit_test_log.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace quill::unit_test::isolation {

namespace {

using clock = std::chrono::steady_clock;

// A child's deadline beyond its case's own watchdog (limit and grace): the
// child's watchdog names the hang; this is for a child that cannot.
constexpr auto deadline_margin = std::chrono::seconds(5);
// The most cases one child is given at once, and the most breaks between
// runs of consecutive ids in its request (a variable, which Windows keeps
// below 32,767 characters).
constexpr std::size_t largest_batch = 100000;
// A batch has at most 1,001 runs, each at most 22 characters ("4294967295-4294967295,"), so the
// list stays near 22,000 characters.
constexpr std::size_t most_breaks = 1000;

char const* variable(char const* name) {
    char const* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The whole text must be a number: "8x" fails because parsing stops early. A leading '-' is
// refused because strtoul would negate the value instead of failing, and an overflow yields
// ULONG_MAX, which is above the limit.
unsigned count_of(char const* name, char const* text, unsigned most) {
    char* end = nullptr;
    unsigned long const value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || *text == '-' || value > most)
        throw framework::setup_error(std::string("Invalid ") + name + "=" + text +
                                     ": a number from 0 to " + std::to_string(most) +
                                     " is expected");
    return static_cast<unsigned>(value);
}

// Who in this process listens to a case, for a child to record what they
// would have heard.
child_request listening_request() {
    child_request request;
    log_dispatch::log_dispatch_state& log = log_dispatch::state();
    for (std::size_t i : log.m_active) {
        log_dispatch::logger_slot const& slot = log.m_slots[i];
        // The lowest threshold wins, so the child records enough for the most talkative logger;
        // with no active logger it stays at level_nothing.
        request.threshold = std::min(request.threshold, slot.threshold());
        request.log_passes = request.log_passes || slot.m_formatter->wants_passing_assertions();
    }
    framework::impl::framework_state& s = framework::impl::framework_state::instance();
    for (auto const& e : s.observers.entries()) {
        // The log's wishes were gathered from its slots above, and the collector's are left out
        // too, so neither turns observe_passes on.
        if (e.observer == &unit_test_log_t::instance() ||
            e.observer == &results_collector_t::instance())
            continue;
        request.observe_passes = request.observe_passes || e.wants_passes;
    }
    return request;
}

// Not an owner: set at the end of the constructor and cleared first in the destructor, so
// kill_children finds a runner only between the two.
std::atomic<isolated_runner::state*> runner_in_progress{nullptr};

} // namespace

std::optional<run_settings> settings_from_environment() {
    char const* const isolate = variable("QUILL_TEST_ISOLATE");
    char const* const jobs = variable("QUILL_TEST_JOBS");
    char const* const retries = variable("QUILL_TEST_RETRIES");
    int asked = -1; // -1: not said
    if (isolate != nullptr) {
        std::string const v(isolate);
        if (v == "1" || v == "yes" || v == "true" || v == "on")
            asked = 1;
        else if (v == "0" || v == "no" || v == "false" || v == "off")
            asked = 0;
        else
            throw framework::setup_error("Invalid QUILL_TEST_ISOLATE=" + v +
                                         ": 1 (or yes) or 0 (or no) is expected");
    }
    run_settings settings;
    unsigned const job_count = jobs ? count_of("QUILL_TEST_JOBS", jobs, 1024) : 0;
    settings.retries = retries ? count_of("QUILL_TEST_RETRIES", retries, 100) : 0;
    settings.jobs = job_count == 0 ? 1 : job_count;
    // Jobs or retries alone switch isolation on: QUILL_TEST_RETRIES=2 gives one job and two
    // retries. QUILL_TEST_JOBS=0 by itself asks for nothing, and the result is empty.
    bool const wanted = asked == 1 || job_count != 0 || settings.retries != 0;
    // asked is 0 only when the isolate variable was set, so it is not null where the message
    // appends it.
    if (asked == 0 && wanted)
        throw framework::setup_error(
            std::string(job_count != 0 ? "QUILL_TEST_JOBS" : "QUILL_TEST_RETRIES") +
            " runs cases in child processes, but QUILL_TEST_ISOLATE=" + isolate +
            " asks for one process");
    if (!wanted)
        return std::nullopt;
    return settings;
}

struct isolated_runner::state {
    // A case goes from waiting to queued, in_child and done. It returns to queued when an attempt
    // failed with retries left, or when its child ended before reaching it.
    enum phase_t { waiting, queued, in_child, done };

    struct case_state {
        unit_id id;
        bool ahead;
        std::uint32_t limit_us;
        phase_t phase = waiting;
        // Starts with one attempt because the last element is the one in progress; those before it
        // have failed.
        std::vector<case_attempt> attempts{1};
    };

    struct worker {
        // Indexes into cases, not unit ids, in the order the child was told to run them.
        std::vector<std::size_t> batch;
        std::size_t next = 0; // the batch's first case not finished
        bool in_case = false; // batch[next] has begun
        clock::time_point deadline = clock::time_point::max();
        bool killed_for_time = false;
        bool last_words = false;
        execution_exception::failure_code code = execution_exception::system_fatal_error;
        std::string reason;
        case_counts counts;
        std::unique_ptr<capture_file> out;
        std::unique_ptr<capture_file> err;
        std::unique_ptr<child_process> child;
        std::thread reader;
        // Set under the mutex when the reader has no more use for the worker, which lets
        // join_finished erase it.
        bool finished = false;
    };

    run_settings settings;
    child_request listening;
    std::vector<case_state> cases;
    std::unordered_map<unit_id, std::size_t> index;
    std::size_t next_ahead = 0;    // where to look for cases to run ahead
    std::size_t ahead_waiting = 0; // cases to run ahead not taken yet
    // Batches taken before any new one, front first: retries, cases left over by an ended child,
    // and cases the walk asked for out of plan.
    std::deque<std::vector<std::size_t>> urgent;
    // A list, because each reader thread holds a reference to its worker while others are added
    // and erased.
    std::list<worker> workers;
    unsigned running = 0;
    bool stopping = false;
    bool completed = false; // some attempt ended since the flag was cleared
    std::mutex mutex;
    std::condition_variable changed;

    // ---- scheduling (under the mutex) ----------------------------------------

    // A child costs a process start (milliseconds; a tenth of a second under
    // Wine), so batches are large: one child at a time takes the most a
    // request holds; several take an even share of what is left each time,
    // so that the shares shrink and the children end together.
    std::size_t batch_size() const {
        std::size_t const jobs = settings.jobs;
        if (jobs == 1)
            return largest_batch;
        // Rounded up and at least 1: with 4 jobs and 100 cases waiting, successive batches are 25,
        // 19, 14 and 11.
        return std::clamp<std::size_t>((ahead_waiting + jobs - 1) / jobs, 1, largest_batch);
    }

    std::vector<std::size_t> take_batch() {
        if (!urgent.empty()) {
            std::vector<std::size_t> batch = std::move(urgent.front());
            urgent.pop_front();
            return batch;
        }
        std::size_t const share = batch_size();
        std::vector<std::size_t> batch;
        std::size_t breaks = 0;
        // next_ahead moves forward only. Cases not marked to run ahead are stepped over here and
        // queued by run_case when the walk reaches them.
        while (next_ahead < cases.size() && batch.size() < share && breaks < most_breaks) {
            case_state& c = cases[next_ahead];
            if (c.ahead && c.phase == waiting) {
                c.phase = queued;
                --ahead_waiting;
                if (!batch.empty() && cases[batch.back()].id + 1 != c.id)
                    ++breaks;
                batch.push_back(next_ahead);
            }
            ++next_ahead;
        }
        return batch;
    }

    void fill_workers() {
        // A child that could not start does not count as running, so the loop goes on to the next
        // batch. It still ends, because each failed start uses up one attempt.
        while (!stopping && running < settings.jobs) {
            std::vector<std::size_t> batch = take_batch();
            if (batch.empty())
                return;
            start_worker(std::move(batch));
        }
    }

    void start_worker(std::vector<std::size_t> batch) {
        worker& w = workers.emplace_back();
        w.batch = std::move(batch);
        child_request request = listening;
        // The request lists the cases in batch order, and take relies on this when it matches
        // records to batch[next].
        for (std::size_t i : w.batch) {
            cases[i].phase = in_child;
            request.cases.push_back(cases[i].id);
        }
        try {
            w.out = std::make_unique<capture_file>();
            w.err = std::make_unique<capture_file>();
            w.child = start_child(request, *w.out, *w.err);
        } catch (std::exception const& e) {
            // Each case fails alone, saying why: nothing to run it in.
            w.finished = true;
            case_attempt& a = cases[w.batch.front()].attempts.back();
            a.died = true;
            a.reason = std::string("could not start an isolated process: ") + e.what();
            complete(w.batch.front());
            // Comes after complete, so the rest of the batch goes in front of a retry of the first
            // case.
            requeue_rest(w, 1);
            changed.notify_all();
            return;
        }
        // Counted before the reader starts; child_ended takes it back, and the destructor waits
        // for zero.
        ++running;
        w.reader = std::thread([this, &w] { read_child(w); });
    }

    void requeue_rest(worker& w, std::size_t from) {
        if (from >= w.batch.size())
            return;
        std::vector<std::size_t> rest(w.batch.begin() + static_cast<std::ptrdiff_t>(from),
                                      w.batch.end());
        for (std::size_t i : rest)
            cases[i].phase = queued;
        urgent.push_front(std::move(rest));
    }

    // An attempt is over: the case is done, or goes again to a new child.
    void complete(std::size_t i) {
        case_state& c = cases[i];
        // With 2 retries, failures after attempts 1 and 2 each add another, and the third attempt
        // is final. Adding one can move the vector's elements, so callers must not use a reference
        // to an attempt after this call.
        if (c.attempts.back().failed() && c.attempts.size() <= settings.retries) {
            c.attempts.emplace_back();
            c.phase = queued;
            urgent.push_front({i});
        } else {
            c.phase = done;
        }
        completed = true;
    }

    // ---- a child's records (on its reader thread) ------------------------------

    void read_child(worker& w) {
        record_splitter splitter;
        std::string body;
        char buffer[64 * 1024];
        try {
            for (;;) {
                std::size_t const n = w.child->read_channel(buffer, sizeof buffer);
                if (n == 0)
                    break;
                splitter.add(buffer, n);
                // One lock and one wake-up for all the records read at once.
                std::lock_guard<std::mutex> const lock(mutex);
                // Cleared for each chunk, so the walk is woken only when a record in this chunk
                // ended an attempt.
                completed = false;
                while (splitter.next(body))
                    take(w, body);
                if (completed)
                    changed.notify_all();
            }
        } catch (std::exception const&) {
            // Whether reading or interpreting failed, the child is ended so that the wait below
            // returns and child_ended can settle its cases.
            w.child->kill();
        }
        // Waits without the mutex, so other readers and the walk can go on.
        exit_status const status = w.child->wait();
        std::lock_guard<std::mutex> const lock(mutex);
        child_ended(w, status);
    }

    // Under the mutex.
    void take(worker& w, std::string const& body) {
        record_reader r(body);
        record const type = r.type();
        if (w.next >= w.batch.size())
            return;
        std::size_t const i = w.batch[w.next];
        case_state& c = cases[i];
        case_attempt& a = c.attempts.back();
        switch (type) {
        case record::case_begin: {
            unit_id const id = r.u32();
            std::string_view const name = r.text();
            a.out_from = r.u64();
            a.err_from = r.u64();
            // Both sides must agree on the id and the full name. Otherwise the reason is stored as
            // if it were last words, and child_ended reports it once the killed child is gone.
            if (id != c.id || name != framework::get(c.id, type_any).full_name()) {
                // Not the tree this process has: nothing it says can be read.
                w.reason = "the isolated process ran \"" + std::string(name) + "\" instead";
                w.last_words = true;
                w.child->kill();
                return;
            }
            a.begun = true;
            a.started = clock::now();
            w.in_case = true;
            // The deadline runs from when the parent read the record: a limit of 10 s gives 15 s
            // plus the grace. A limit of 0 leaves the worker without one.
            if (c.limit_us != 0)
                w.deadline =
                    a.started + std::chrono::microseconds(c.limit_us) +
                    std::chrono::microseconds(framework::impl::watchdog::grace_for(c.limit_us)) +
                    deadline_margin;
            return;
        }
        case record::case_end: {
            // Reads past the id, since the fields come out in the order they were written.
            r.u32();
            a.elapsed = r.u32();
            a.counts = r.counts();
            a.counted = true;
            std::uint64_t const out_to = r.u64();
            std::uint64_t const err_to = r.u64();
            // Most cases write nothing: no file is asked then.
            if (out_to > a.out_from)
                a.out = w.out->read(a.out_from, out_to);
            if (err_to > a.err_from)
                a.err = w.err->read(a.err_from, err_to);
            a.ended = true;
            w.in_case = false;
            w.deadline = clock::time_point::max();
            ++w.next;
            complete(i);
            return;
        }
        // No case_begin came before this record, so the attempt is settled here without output or
        // counts.
        case record::case_not_run:
            r.u32();
            a.died = true;
            a.code = execution_exception::system_failure;
            a.reason = std::string(r.text());
            ++w.next;
            complete(i);
            return;
        case record::last_words:
            // Kept on the worker for now; child_ended charges them to the case once the channel
            // has closed.
            w.last_words = true;
            w.code = static_cast<execution_exception::failure_code>(r.u32());
            w.reason = std::string(r.text());
            w.counts = r.counts();
            return;
        default:
            // Stored undecoded for the replay; what arrives between cases belongs to none and is
            // dropped.
            if (w.in_case)
                a.records.push_back(body);
            return;
        }
    }

    void child_ended(worker& w, exit_status status) {
        // A case that had begun is charged with the child's end. So is the first case when none
        // began, which makes every child settle at least one attempt and keeps requeueing from
        // going on for ever. A child that ends between cases charges nobody.
        if (w.next < w.batch.size() && (w.in_case || w.next == 0)) {
            std::size_t const i = w.batch[w.next];
            case_attempt& a = cases[i].attempts.back();
            a.died = true;
            // Tested first, because a child killed here may have sent last words too, or would be
            // described by the signal that killed it.
            if (w.killed_for_time) {
                a.code = execution_exception::execution_timeout;
                a.reason = "timed out: the isolated process was still running " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                              clock::now() - a.started)
                                              .count()) +
                           " s after the case began, beyond its time limit; it was killed";
            } else if (w.last_words) {
                a.code = w.code;
                a.reason = w.reason;
                a.counts = w.counts;
                a.counted = true;
            } else {
                std::string const how = describe(status);
                // Gives "the isolated process was killed by signal SIGSEGV" but "the isolated
                // process exited with code 3".
                a.reason = "the isolated process " +
                           (how.compare(0, 7, "killed ") == 0 ? "was " + how : how);
            }
            if (a.begun) {
                a.elapsed = static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - a.started)
                        .count());
                // No case_end said where the output stops, so everything from the case's start is
                // taken.
                a.out = w.out->read(a.out_from);
                a.err = w.err->read(a.err_from);
            } else {
                a.reason += " before the case began";
                std::string const err = w.err->read(0);
                if (!err.empty())
                    a.reason += "; its standard error:\n" + tail_of(err);
            }
            ++w.next;
            complete(i);
        }
        requeue_rest(w, w.next);
        w.child.reset();
        w.out.reset();
        w.err.reset();
        w.finished = true;
        // Gives up the slot before fill_workers, which could otherwise find all jobs taken and
        // start nothing.
        --running;
        fill_workers();
        changed.notify_all();
    }

    // ---- the walk's side -----------------------------------------------------------

    // Kills the children past their deadline; the earliest deadline left.
    clock::time_point enforce_deadlines() {
        clock::time_point const now = clock::now();
        // Looks at most a second ahead, so a deadline set by a case_begin is noticed although that
        // record wakes nobody.
        clock::time_point next = now + std::chrono::seconds(1);
        for (worker& w : workers) {
            if (w.finished || !w.child || !w.in_case)
                continue;
            if (w.deadline <= now && !w.killed_for_time) {
                w.killed_for_time = true;
                w.child->kill();
            } else if (w.deadline < next) {
                next = w.deadline;
            }
        }
        return next;
    }

    // The reader threads of children that ended, joined (outside the mutex).
    void join_finished(std::unique_lock<std::mutex>& lock) {
        std::vector<std::thread> ended;
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->finished) {
                if (it->reader.joinable())
                    ended.push_back(std::move(it->reader));
                // The thread was moved out first, since erasing a worker with a joinable thread
                // would terminate the program.
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
        if (ended.empty())
            return;
        // The lock is released for the joins, so callers must check their condition again
        // afterwards.
        lock.unlock();
        for (std::thread& t : ended)
            t.join();
        lock.lock();
    }
};

isolated_runner::isolated_runner(run_settings settings, std::vector<planned_case> const& plan)
    : m_state(std::make_unique<state>()) {
    state& s = *m_state;
    s.settings = settings;
    s.listening = listening_request();
    s.cases.reserve(plan.size());
    for (planned_case const& p : plan) {
        test_unit const& tu = framework::get(p.id, type_any);
        s.index.emplace(p.id, s.cases.size());
        s.cases.push_back(state::case_state{p.id, p.ahead, tu.timeout * 1000000u});
        if (p.ahead)
            ++s.ahead_waiting;
    }
    // Needed already here, because the first readers start inside fill_workers and share this
    // state.
    std::lock_guard<std::mutex> const lock(s.mutex);
    s.fill_workers();
    runner_in_progress = &s;
}

isolated_runner::~isolated_runner() {
    state& s = *m_state;
    runner_in_progress = nullptr;
    std::unique_lock<std::mutex> lock(s.mutex);
    // Keeps child_ended from starting new children with the cases it requeues while these are
    // killed.
    s.stopping = true;
    for (state::worker& w : s.workers)
        if (!w.finished && w.child)
            w.child->kill();
    // Waiting releases the mutex, which the readers need to report their ends; they are joined
    // before the state goes away.
    s.changed.wait(lock, [&s] { return s.running == 0; });
    s.join_finished(lock);
}

void kill_children() noexcept {
    isolated_runner::state* const s = runner_in_progress.load();
    if (s == nullptr)
        return;
    // The thread that dies may hold the lock; a second is enough otherwise.
    std::unique_lock<std::mutex> lock(s->mutex, std::defer_lock);
    for (int i = 0; i < 100 && !lock.try_lock(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Without the lock the worker list may be changing, so no child is killed then.
    if (!lock.owns_lock())
        return;
    s->stopping = true;
    for (isolated_runner::state::worker& w : s->workers)
        if (!w.finished && w.child)
            w.child->kill();
}

unit_test_monitor_t::error_level isolated_runner::run_case(test_case const& tc,
                                                           std::uint32_t& elapsed) {
    state& s = *m_state;
    std::unique_lock<std::mutex> lock(s.mutex);
    auto found = s.index.find(tc.id);
    // A case missing from the plan is added as not ahead, so it is queued by itself below. The
    // reference to it is taken after the push_back, which may move the elements.
    if (found == s.index.end()) {
        found = s.index.emplace(tc.id, s.cases.size()).first;
        s.cases.push_back(state::case_state{tc.id, false, tc.timeout * 1000000u});
    }
    std::size_t const i = found->second;
    state::case_state& c = s.cases[i];
    if (c.phase == state::waiting && c.ahead) {
        // The walk caught up: the next batch starts here, and what it passed
        // over (skipped cases) is not run at all.
        for (; s.next_ahead < i; ++s.next_ahead)
            if (s.cases[s.next_ahead].ahead && s.cases[s.next_ahead].phase == state::waiting)
                --s.ahead_waiting;
    } else if (c.phase == state::waiting) {
        c.phase = state::queued;
        s.urgent.push_front({i});
    }
    s.fill_workers();
    while (s.cases[i].phase != state::done) {
        // Deadlines are enforced by this wait alone, for all children and not just the one running
        // this case.
        s.changed.wait_until(lock, s.enforce_deadlines());
        s.join_finished(lock);
    }
    // The attempts are moved out, so a case can be asked for once.
    std::vector<case_attempt> attempts = std::move(s.cases[i].attempts);
    s.join_finished(lock);
    // Released before the replay, so readers keep filing records and starting children meanwhile.
    lock.unlock();

    case_attempt const final = std::move(attempts.back());
    attempts.pop_back();
    elapsed = final.elapsed;
    // The last argument is the number of attempts allowed: 2 retries make 3.
    return replay_attempt(tc, final, attempts, std::size_t{s.settings.retries} + 1);
}

} // namespace quill::unit_test::isolation
