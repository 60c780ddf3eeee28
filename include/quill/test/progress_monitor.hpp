// The progress display: a 0 to 100 per cent scale, then a bar of stars that
// fills as test cases finish.
#ifndef QUILL_TEST_PROGRESS_MONITOR_HPP
#define QUILL_TEST_PROGRESS_MONITOR_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/observer.hpp>

#include <ostream>

namespace quill {
namespace unit_test {

// The progress bar of --show_progress (observer priority 4).
class QUILL_TEST_DECL progress_monitor_t : public test_observer {
public:
    static progress_monitor_t& instance(); // the process's progress monitor

    progress_monitor_t(progress_monitor_t const&) = delete;
    progress_monitor_t& operator=(progress_monitor_t const&) = delete;

    void test_start(unsigned long case_count, unit_id root_id) override;
    void test_finish() override;
    void test_aborted() override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    using test_observer::test_unit_skipped;
    void test_unit_skipped(test_unit const& tu, cstring reason) override;
    int priority() override { return 4; }
    bool wants_passing_assertions() override { return false; }

    // The display made by the next test_start writes there.
    void set_stream(std::ostream& os);

private:
    progress_monitor_t() = default;
    ~progress_monitor_t() override = default;
};

} // namespace unit_test
} // namespace quill

#endif
