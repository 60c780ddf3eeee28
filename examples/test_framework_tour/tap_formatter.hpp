// A log formatter of its own: one line per test case in the manner of the
// Test Anything Protocol ("ok 1 - suite/case", "not ok 2 - ..."), installed
// with unit_test_log_t::set_formatter (see main.cpp). The log passes unit
// starts and finishes on from --log_level=unit_scope down.
#ifndef QUILL_EXAMPLES_TAP_FORMATTER_HPP
#define QUILL_EXAMPLES_TAP_FORMATTER_HPP

#include <quill/test/results_collector.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <ostream>

namespace tour {

namespace ut = quill::unit_test;

// [formatter]
class tap_formatter : public ut::unit_test_log_formatter {
public:
    void log_start(std::ostream& os, unsigned long case_count) override {
        os << "1.." << case_count << "\n";
    }
    void test_unit_finish(std::ostream& os, ut::test_unit const& tu, unsigned long) override {
        if (tu.type != ut::type_case)
            return;
        bool const passed = ut::results_collector_t::instance().results(tu.id).passed();
        os << (passed ? "ok " : "not ok ") << ++m_number << " - " << tu.full_name() << "\n";
    }
    // Units left out by the run filters are reported as skipped too; they are
    // not in the plan, and not enabled.
    void test_unit_skipped(std::ostream& os, ut::test_unit const& tu, quill::cstring) override {
        if (tu.type == ut::type_case && tu.is_enabled())
            os << "ok " << ++m_number << " - " << tu.full_name() << " # SKIP\n";
    }

    // The rest of the interface: nothing to write.
    void log_finish(std::ostream&) override {}
    void log_build_info(std::ostream&, bool) override {}
    void test_unit_start(std::ostream&, ut::test_unit const&) override {}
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

private:
    unsigned m_number = 0;
};
// [formatter]

} // namespace tour

#endif
