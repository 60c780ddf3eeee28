// Helpers for the tests of the test tree and the run loop: building small
// trees by hand, a clean framework per test, and an observer that records
// every notification as one line of text.
#ifndef QUILL_TESTS_TEST_TREE_SUPPORT_HPP
#define QUILL_TESTS_TEST_TREE_SUPPORT_HPP

#include "minitest.hpp"

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tree_test {

namespace ut = quill::unit_test;
namespace fw = quill::unit_test::framework;

// Joins lines with '|' for compact comparisons.
inline std::string join(std::vector<std::string> const& lines) {
    std::string out;
    for (std::string const& l : lines) {
        if (!out.empty())
            out += '|';
        out += l;
    }
    return out;
}

class recorder : public ut::test_observer {
public:
    // Lines go to `sink` when given (several recorders in one list).
    explicit recorder(int prio = 0, std::string tag = std::string(),
                      std::vector<std::string>* sink = nullptr)
        : m_priority(prio), m_tag(std::move(tag)), m_sink(sink ? sink : &lines) {}

    void test_start(unsigned long count, ut::unit_id root) override {
        add("test_start " + std::to_string(count) + " " + name_of(root));
    }
    void test_finish() override { add("test_finish"); }
    void test_aborted() override { add("test_aborted"); }
    void test_unit_start(ut::test_unit const& tu) override { add("start " + tu.full_name()); }
    void test_unit_finish(ut::test_unit const& tu, unsigned long elapsed) override {
        add("finish " + tu.full_name());
        elapsed_of[tu.full_name()] = elapsed;
    }
    void test_unit_skipped(ut::test_unit const& tu, quill::cstring reason) override {
        add("skipped " + tu.full_name() + ": " + reason.str());
    }
    void test_unit_timed_out(ut::test_unit const& tu) override {
        add("timed_out " + tu.full_name());
    }
    void test_unit_aborted(ut::test_unit const& tu) override {
        add("unit_aborted " + tu.full_name());
    }
    void assertion_result(ut::assertion_result ar) override {
        add("assertion " + std::to_string(static_cast<int>(ar)));
    }
    void exception_caught(quill::execution_exception const& ex) override {
        add("exception " + std::to_string(static_cast<int>(ex.failure())));
    }
    int priority() override { return m_priority; }

    std::string text() const { return join(lines); }
    void reset() { lines.clear(); }

    std::vector<std::string> lines;
    std::map<std::string, unsigned long> elapsed_of;

private:
    static std::string name_of(ut::unit_id id) {
        ut::test_unit const& tu = fw::get(id, ut::type_any);
        return tu.id == fw::master_test_suite().id ? std::string("master") : tu.full_name();
    }
    void add(std::string const& line) {
        m_sink->push_back(m_tag.empty() ? line : m_tag + ":" + line);
    }

    int m_priority;
    std::string m_tag;
    std::vector<std::string>* m_sink;
};

// Keeps an observer registered for one scope.
class registration {
public:
    explicit registration(ut::test_observer& o) : m_observer(o) { fw::register_observer(o); }
    ~registration() { fw::deregister_observer(m_observer); }
    registration(registration const&) = delete;
    registration& operator=(registration const&) = delete;

private:
    ut::test_observer& m_observer;
};

// Parameters from a command line; the framework's observers are left to the
// test, the report is off.
inline void configure(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "tree_test");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    ut::runtime_config::init(argc, argv.data());
    ut::results_reporter::set_level(ut::report_no);
}

// One test's framework: parameters set, the collector and a recorder
// registered; everything undone at the end.
struct environment {
    explicit environment(std::vector<std::string> args = {}) {
        configure(std::move(args));
        fw::register_observer(ut::results_collector_t::instance());
        fw::register_observer(rec);
    }
    ~environment() {
        fw::shutdown();
        fw::clear();
    }
    environment(environment const&) = delete;
    environment& operator=(environment const&) = delete;

    ut::test_results const& results(ut::test_unit const& tu) const {
        return ut::results_collector_t::instance().results(tu.id);
    }

    recorder rec;
};

inline ut::test_suite& master() {
    return fw::master_test_suite();
}

inline ut::test_suite& suite(ut::test_suite& parent, char const* name) {
    auto* ts = new ut::test_suite(name, "file.cpp", 1);
    parent.add(ts);
    return *ts;
}

inline ut::test_case& tcase(
    ut::test_suite& parent, char const* name,
    quill::function<void()> const& body = [] { fw::assertion_result(ut::assertion_passed); }) {
    auto* tc = new ut::test_case(name, "file.cpp", 2, body);
    parent.add(tc);
    return *tc;
}

// Stores a decorator in a unit, as a registrar does.
inline void decorate(ut::test_unit& tu, ut::decorator::base const& d) {
    ut::decorator::collector_t& c = ut::decorator::collector_t::instance();
    c* d;
    c.store_in(tu);
    c.reset();
}

inline void finalize_and_run() {
    fw::finalize_setup_phase();
    fw::run();
}

template <class E>
std::string what_of(E const& e) {
    return e.what();
}

} // namespace tree_test

#endif
