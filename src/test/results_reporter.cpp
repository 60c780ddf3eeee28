/*
 * Writes the report on test results through a replaceable formatter. One function-local static
 * holds the stream, its saved state, the level and the formatter; the setters change it and
 * make_report reads it. That same object is the tree visitor, so a report above the confirmation
 * line is a walk in which it passes each visited unit to the formatter.
 */
#include <quill/test/results_reporter.hpp>

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include "test/ios_base_all_saver.hpp"
#include "test/log/builtin_formatters.hpp"

#include <iostream>
#include <memory>

namespace quill::unit_test::results_reporter {

format::~format() = default;

namespace {

struct results_reporter_impl final : test_tree_visitor {
    results_reporter_impl()
        : m_stream(&std::cerr), m_saver(std::make_unique<ios_base_all_saver>(std::cerr)),
          m_formatter(builtin::make_report_formatter(format_hrf)) {}

    void visit(test_case const& tc) override {
        m_formatter->unit_report_start(tc, *m_stream);
        m_formatter->unit_report_finish(tc, *m_stream);
    }

    // Children are walked only at the detailed level and below a suite that was not skipped.
    // Otherwise the suite's entry is closed here at once and false keeps the walk out of it.
    bool test_suite_start(test_suite const& ts) override {
        m_formatter->unit_report_start(ts, *m_stream);
        if (m_report_level == report_detailed &&
            !results_collector_t::instance().results(ts.id).skipped())
            return true;
        m_formatter->unit_report_finish(ts, *m_stream);
        return false;
    }

    void test_suite_finish(test_suite const& ts) override {
        m_formatter->unit_report_finish(ts, *m_stream);
    }

    using test_tree_visitor::visit;

    // Borrowed: the stream must still be alive at the next set_stream, when the old saver restores
    // it.
    std::ostream* m_stream;
    std::unique_ptr<ios_base_all_saver> m_saver;
    report_level m_report_level = report_confirm;
    std::unique_ptr<format> m_formatter;
};

results_reporter_impl& state() {
    static results_reporter_impl s;
    return s;
}

} // namespace

void set_level(report_level l) {
    if (l != report_invalid)
        state().m_report_level = l;
}

void set_stream(std::ostream& os) {
    results_reporter_impl& s = state();
    s.m_stream = &os;
    // The new saver first: releasing the old one restores the old stream.
    auto saver = std::make_unique<ios_base_all_saver>(os);
    s.m_saver = std::move(saver);
}

std::ostream& get_stream() {
    return *state().m_stream;
}

void set_format(output_format rf) {
    state().m_formatter.reset(builtin::make_report_formatter(rf));
}

void set_format(format* f) {
    // Takes ownership of f and deletes the formatter held before; null keeps the present one.
    if (f)
        state().m_formatter.reset(f);
}

void make_report(report_level l, unsigned long id) {
    results_reporter_impl& s = state();
    if (l == report_invalid)
        l = s.m_report_level;
    if (l == report_no)
        return;
    unit_id const unit =
        id == invalid_unit_id ? framework::master_test_suite().id : static_cast<unit_id>(id);
    s.m_saver->restore();

    report_level const configured = s.m_report_level;
    // The visitor reads the level from the shared state, so a level given for one call has to be
    // stored there. With report_confirm configured and report_detailed passed, test_suite_start
    // sees report_detailed, and the destructor below puts report_confirm back, also when a
    // formatter throws.
    s.m_report_level = l;
    struct restore_level {
        results_reporter_impl& s;
        report_level level;
        ~restore_level() { s.m_report_level = level; }
    } const restore{s, configured};

    s.m_formatter->report_start(*s.m_stream);
    if (l == report_confirm)
        s.m_formatter->confirmation_report(framework::get(unit, type_any), *s.m_stream);
    else
        traverse_test_tree(unit, s, false);
    s.m_formatter->report_finish(*s.m_stream);
}

} // namespace quill::unit_test::results_reporter
