// The log dispatcher's loggers and the entry in progress, shared by the
// dispatcher (unit_test_log.cpp) and the questions the assertion tools ask it
// (log_dispatch.cpp).
#ifndef QUILL_SRC_TEST_LOG_LOG_DISPATCH_STATE_HPP
#define QUILL_SRC_TEST_LOG_LOG_DISPATCH_STATE_HPP

#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include "test/ios_base_all_saver.hpp"
#include "test/log/builtin_formatters.hpp"

#include <cstddef>
#include <iostream>
#include <memory>
#include <vector>

namespace quill::unit_test::log_dispatch {

struct logger_slot {
    logger_slot(output_format f, std::shared_ptr<unit_test_log_formatter> formatter, bool enabled)
        : m_enabled(enabled), m_format(f), m_formatter(std::move(formatter)) {
        set_stream(std::cout);
        m_formatter->set_log_level(level_error);
    }

    // The new saver first: releasing the old one restores the old stream.
    void set_stream(std::ostream& os) {
        auto saver = std::make_shared<ios_base_all_saver>(os);
        m_stream = &os;
        m_saver = std::move(saver);
    }

    log_level threshold() const { return m_formatter->get_log_level(); }

    bool m_enabled;
    output_format m_format;
    std::ostream* m_stream = nullptr;
    std::shared_ptr<ios_base_all_saver> m_saver;
    std::shared_ptr<unit_test_log_formatter> m_formatter;
    bool m_entry_in_progress = false;
    // Replaying a child's log: this logger took the exception being written.
    bool m_exception_in_progress = false;
};

struct log_dispatch_state {
    log_dispatch_state() {
        m_slots.reserve(4);
        for (output_format f : {format_hrf, format_xml, format_junit})
            if (auto formatter = builtin::make_log_formatter(f))
                m_slots.emplace_back(f, std::move(formatter), f == format_hrf);
    }

    bool entry_in_progress() const {
        for (std::size_t i : m_active)
            if (m_slots[i].m_entry_in_progress)
                return true;
        return false;
    }

    logger_slot* first_slot(output_format f) {
        for (auto& slot : m_slots)
            if (slot.m_format == f)
                return &slot;
        return nullptr;
    }

    std::vector<logger_slot> m_slots;
    // Indices into m_slots, in slot order.
    std::vector<std::size_t> m_active;
    log_entry_data m_entry_data;
    log_checkpoint_data m_checkpoint_data;
    // A run's start reached the loggers since they were set up.
    bool m_run_started = false;
};

// Inlined: asked once for every check.
[[gnu::always_inline]] inline log_dispatch_state& state() {
    static log_dispatch_state s;
    return s;
}

} // namespace quill::unit_test::log_dispatch

#endif
