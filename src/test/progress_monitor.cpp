#include <quill/test/progress_monitor.hpp>

#include <quill/test/framework.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/unit_test_parameters.hpp>
#include <quill/test/utils/setcolor.hpp>

#include "test/framework_state.hpp"

#include <cstdint>
#include <iostream>
#include <memory>

namespace quill::unit_test {

namespace {

class progress_display {
public:
    progress_display(std::ostream& os, std::uint32_t expected) : m_os(&os), m_expected(expected) {
        *m_os << "\n0%   10   20   30   40   50   60   70   80   90   100%"
                 "\n|----|----|----|----|----|----|----|----|----|----|"
              << std::endl;
        if (m_expected == 0)
            m_expected = 1;
    }

    std::uint32_t count() const noexcept { return m_count; }

    // The run is over: the cases a critical error kept from running will not
    // come, so the bar is filled up and its line ended.
    void complete() { advance(m_expected - m_count); }
    bool done() const noexcept { return m_count >= m_expected; }

    // Advancing by nothing (a skipped unit without enabled cases) writes
    // nothing, or a full bar would grow past the scale.
    void advance(std::uint32_t n) {
        if (n == 0 || m_count >= m_expected)
            return;
        // The bar never grows past the scale, whatever is reported (an abort
        // counts the cases done so far once more).
        m_count = n < m_expected - m_count ? m_count + n : m_expected;
        if (m_count < m_next_threshold)
            return;
        // Whole-number arithmetic: 100 * (29 / 50.0) is 57.999..., which would
        // put a threshold one case early.
        auto const needed = static_cast<std::uint32_t>(std::uint64_t{m_count} * 50 / m_expected);
        do {
            *m_os << '*' << std::flush;
            ++m_stars;
        } while (m_stars < needed);
        m_next_threshold = static_cast<std::uint32_t>(std::uint64_t{m_expected} * m_stars / 50);
        if (m_count == m_expected) {
            // The scale line is 51 characters wide.
            if (m_stars <= 50)
                *m_os << '*';
            *m_os << std::endl;
        }
    }

private:
    std::ostream* m_os;
    std::uint32_t m_count = 0;
    std::uint32_t m_expected;
    std::uint32_t m_next_threshold = 0;
    std::uint32_t m_stars = 0;
};

struct progress_monitor_state {
    std::ostream* stream = &std::cout;
    std::unique_ptr<progress_display> display;
    bool color_output = false;
};

progress_monitor_state& state() {
    static progress_monitor_state s;
    return s;
}

// Everything the monitor writes is bright magenta on a console.
class magenta_scope {
public:
    explicit magenta_scope(progress_monitor_state const& s)
        : m_color(*s.stream, s.color_output, utils::attr_bright, utils::color_magenta,
                  utils::color_current, &m_cell) {}

private:
    std::uint16_t m_cell = 0;
    utils::scoped_color m_color;
};

bool parameter_flag(std::string const& name, bool fallback) {
    return runtime_config::has(name) ? runtime_config::get<bool>(name) : fallback;
}

} // namespace

progress_monitor_t& progress_monitor_t::instance() {
    static progress_monitor_t monitor;
    return monitor;
}

void progress_monitor_t::set_stream(std::ostream& os) {
    state().stream = &os;
}

void progress_monitor_t::test_start(unsigned long case_count, unit_id) {
    progress_monitor_state& s = state();
    s.color_output = parameter_flag(runtime_config::qtrt_color_output, true);
    magenta_scope const color(s);
    s.display =
        std::make_unique<progress_display>(*s.stream, static_cast<std::uint32_t>(case_count));
}

void progress_monitor_t::test_aborted() {
    progress_monitor_state& s = state();
    magenta_scope const color(s);
    if (s.display)
        s.display->advance(s.display->count());
}

void progress_monitor_t::test_finish() {
    progress_monitor_state& s = state();
    if (!s.display || s.display->done())
        return;
    magenta_scope const color(s);
    s.display->complete();
}

void progress_monitor_t::test_unit_finish(test_unit const& tu, unsigned long) {
    progress_monitor_state& s = state();
    magenta_scope const color(s);
    if (s.display && tu.type == type_case)
        s.display->advance(1);
}

void progress_monitor_t::test_unit_skipped(test_unit const& tu, cstring) {
    progress_monitor_state& s = state();
    magenta_scope const color(s);
    test_case_counter counter(false);
    traverse_test_tree(tu, counter, false);
    if (s.display)
        s.display->advance(counter.count);
}

namespace framework::impl {

void start_progress_monitor() {
    if (!parameter_flag(runtime_config::qtrt_show_progress, false))
        return;
    progress_monitor_t::instance().set_stream(std::cout);
    framework::register_observer(progress_monitor_t::instance());
}

} // namespace framework::impl

} // namespace quill::unit_test
