// A log format of the module's own, registered under a name: selected by
// --log_format, by a --logger definition beside a built-in logger, or by
// the environment; an unknown name lists it among the choices.
#define QUILL_TEST_MODULE named_formatter_module
#include <quill/test/output/named_formatter.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test.hpp>

#include <ostream>

namespace ut = quill::unit_test;

namespace {

// One line per case and per failed check, in the manner of TAP.
class tap_formatter : public ut::unit_test_log_formatter {
public:
    void log_start(std::ostream& os, unsigned long count) override { os << "1.." << count << '\n'; }
    void log_finish(std::ostream& os) override { os << "# done\n"; }
    void log_build_info(std::ostream&, bool) override {}
    void test_unit_start(std::ostream&, ut::test_unit const&) override {}
    void test_unit_finish(std::ostream& os, ut::test_unit const& tu, unsigned long) override {
        if (tu.type == ut::type_case)
            os << (m_failed ? "not ok " : "ok ") << ++m_number << " - " << tu.full_name() << '\n';
        m_failed = false;
    }
    void log_exception_start(std::ostream&, ut::log_checkpoint_data const&,
                             quill::execution_exception const&) override {
        m_failed = true;
    }
    void log_exception_finish(std::ostream&) override {}
    void log_entry_start(std::ostream& os, ut::log_entry_data const& entry,
                         log_entry_types kind) override {
        if (kind == entry_error || kind == entry_fatal_error)
            m_failed = true;
        os << "# line " << entry.m_line << ": ";
    }
    void log_entry_value(std::ostream& os, quill::cstring value) override { os << value; }
    void log_entry_finish(std::ostream& os) override { os << '\n'; }
    void entry_context_start(std::ostream&, ut::log_level) override {}
    void log_entry_context(std::ostream&, ut::log_level, quill::cstring) override {}
    void entry_context_finish(std::ostream&, ut::log_level) override {}

private:
    unsigned m_number = 0;
    bool m_failed = false;
};

} // namespace

QUILL_TEST_REGISTER_LOG_FORMATTER("TAP", tap_formatter)

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_TEST(1 + 1 == 2);
}

QUILL_AUTO_TEST_CASE(fails) {
    QUILL_TEST(1 + 1 == 3);
}
