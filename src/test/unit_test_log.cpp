/*
 * Turns the events of a test run and the values streamed by checks into calls on the formatters of
 * the enabled log formats. Configuration calls change the slots of the shared log_dispatch_state;
 * configure lists the slots to write to in m_active, and on_each_logger walks that list. An entry
 * runs from log::begin through a level and values to log::end: a slot opens it at the first value
 * if the level reaches its threshold, and gets the contexts just before it closes. Unit events
 * first close an entry still open. The replay functions drive the same formatters from the
 * separate pieces of entries and exceptions.
 */
#include <quill/test/unit_test_log.hpp>

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include "test/framework_state.hpp"
#include "test/ios_base_all_saver.hpp"
#include "test/log/builtin_formatters.hpp"
#include "test/log/log_dispatch.hpp"
#include "test/log/log_dispatch_state.hpp"
#include "test/quiet_pass.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>
#include <vector>

namespace quill::unit_test {

namespace {

using log_dispatch::gate_pass;
using log_dispatch::log_dispatch_state;
using log_dispatch::logger_slot;
using log_dispatch::state;
using entry_kind = unit_test_log_formatter::log_entry_types;

// False means that the level has no kind of entry; kind is then left unset and must not be read.
bool entry_kind_of(log_level level, entry_kind& kind) {
    switch (level) {
    case level_success:
        kind = unit_test_log_formatter::entry_info;
        return true;
    case level_message:
        kind = unit_test_log_formatter::entry_message;
        return true;
    case level_warning:
        kind = unit_test_log_formatter::entry_warning;
        return true;
    case level_error:
    case level_cpp_exception:
    case level_system_error:
        kind = unit_test_log_formatter::entry_error;
        return true;
    case level_fatal_error:
        kind = unit_test_log_formatter::entry_fatal_error;
        return true;
    default:
        return false;
    }
}

// Calls f on each active logger. A formatter that throws does not keep the
// others from writing: what it threw goes on once they have, and the
// observer walk reports it against the unit (framework_state::notify_one),
// naming that formatter (log_dispatch::formatter_that_failed).
template <class F>
void on_each_logger(log_dispatch_state& s, F const& f) {
    std::exception_ptr failure;
    // m_active holds indexes into m_slots, so f must not add or remove slots during the walk.
    for (std::size_t i : s.m_active) {
        logger_slot& slot = s.m_slots[i];
        try {
            f(slot);
        } catch (...) {
            // Only the first failure is kept, and failed_formatter names the formatter it came
            // from; what later formatters throw in the same walk is dropped.
            if (!failure) {
                failure = std::current_exception();
                unit_test_log_formatter const& formatter = *slot.m_formatter;
                log_dispatch::failed_formatter = &typeid(formatter);
            }
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Starts the current entry on the slot unless it is started already; false
// when the entry's level has no kind.
bool start_entry_on(log_dispatch_state& s, logger_slot& slot) {
    // Each value of an entry comes through here: the first opens the entry, the later ones find
    // the flag set.
    if (slot.m_entry_in_progress)
        return true;
    entry_kind kind;
    if (!entry_kind_of(s.m_entry_data.m_level, kind))
        return false;
    slot.m_formatter->log_entry_start(*slot.m_stream, s.m_entry_data, kind);
    // Set only after log_entry_start has returned, so an entry whose start threw does not count as
    // open on this slot.
    slot.m_entry_in_progress = true;
    return true;
}

// Without contexts the formatter gets no start or finish call either. The generator is fetched
// anew for each slot, since next() walks through it, and an empty text ends the walk.
void write_context(logger_slot& slot, log_level level) {
    framework::context_generator const context = framework::get_context();
    if (context.is_empty())
        return;
    unit_test_log_formatter& f = *slot.m_formatter;
    f.entry_context_start(*slot.m_stream, level);
    for (cstring text = context.next(); !text.empty(); text = context.next())
        f.log_entry_context(*slot.m_stream, level, text);
    f.entry_context_finish(*slot.m_stream, level);
}

void close_entry(log_dispatch_state& s) {
    if (s.entry_in_progress()) {
        on_each_logger(s, [&s](logger_slot& slot) {
            bool const in_progress = slot.m_entry_in_progress;
            // Cleared before the formatter is called, so that one that throws here does not leave
            // its slot with an entry in progress.
            slot.m_entry_in_progress = false;
            if (in_progress) {
                if (s.m_entry_data.m_level >= slot.threshold())
                    write_context(slot, s.m_entry_data.m_level);
                slot.m_formatter->log_entry_finish(*slot.m_stream);
            }
        });
    }
    // Stands outside the test, so the call is made also for an entry that no slot opened because
    // it was below their thresholds.
    framework::clear_context(-1);
}

// Unlike close_entry, this does not touch the contexts when no entry is open.
void close_entry_in_progress(log_dispatch_state& s) {
    if (s.entry_in_progress())
        close_entry(s);
}

template <class Value>
void add_value(Value const& value) {
    log_dispatch_state& s = state();
    on_each_logger(s, [&s, &value](logger_slot& slot) {
        // The threshold is tested before start_entry_on, so a slot that filters the entry out gets
        // neither its start nor its values.
        if (s.m_entry_data.m_level >= slot.threshold() && start_entry_on(s, slot))
            slot.m_formatter->log_entry_value(*slot.m_stream, value);
    });
}

template <class Event>
void for_unit_event(Event const& event) {
    on_each_logger(state(), [&event](logger_slot& slot) {
        // Unit events carry no level of their own; a slot gets them if its threshold is
        // level_test_suite or lower.
        if (slot.threshold() <= level_test_suite)
            event(*slot.m_formatter, *slot.m_stream);
    });
}

bool parameter_flag(std::string const& name, bool fallback) {
    return runtime_config::has(name) ? runtime_config::get<bool>(name) : fallback;
}

} // namespace

// ---- observer side ----------------------------------------------------------

unit_test_log_t& unit_test_log_t::instance() {
    static unit_test_log_t the_log;
    return the_log;
}

void unit_test_log_t::test_start(unsigned long test_cases_amount, unit_id) {
    // The pass is held until the method returns. When it tests false, the event is dropped before
    // any state is changed; the other event methods begin in the same way.
    gate_pass const pass;
    if (!pass)
        return;
    // Must come before the walk below, which reads the list of active slots that configure builds
    // from the formats enabled by now.
    configure();
    bool const build_info = parameter_flag(runtime_config::qtrt_build_info, false);
    log_dispatch_state& s = state();
    // From here on finish_unstarted_logs writes nothing, so a log that has its start does not get
    // a second one.
    s.m_run_started = true;
    on_each_logger(s, [test_cases_amount, build_info](logger_slot& slot) {
        slot.m_formatter->log_start(*slot.m_stream, test_cases_amount);
        slot.m_formatter->log_build_info(*slot.m_stream, build_info);
    });
}

void unit_test_log_t::test_finish() {
    gate_pass const pass;
    if (!pass)
        return;
    on_each_logger(state(), [](logger_slot& slot) {
        slot.m_formatter->log_finish(*slot.m_stream);
        slot.m_stream->flush();
    });
}

// Goes through the ordinary entry operators, so the thresholds filter this message like any other
// of level_message.
void unit_test_log_t::test_aborted() {
    *this << log::begin(__FILE__, __LINE__) << level_message << cstring("Test is aborted")
          << log::end();
}

void unit_test_log_t::test_unit_start(test_unit const& tu) {
    gate_pass const pass;
    if (!pass)
        return;
    // An entry that never got its log::end is finished here; otherwise the unit's start would be
    // written inside it.
    close_entry_in_progress(state());
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_start(os, tu); });
}

void unit_test_log_t::test_unit_finish(test_unit const& tu, unsigned long elapsed) {
    gate_pass const pass;
    if (!pass)
        return;
    log_dispatch_state& s = state();
    // A checkpoint belongs to the unit that set it; left in place, it would be shown with an
    // exception of a later unit.
    s.m_checkpoint_data.clear();
    close_entry_in_progress(s);
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_finish(os, tu, elapsed); });
}

void unit_test_log_t::test_unit_skipped(test_unit const& tu, cstring reason) {
    gate_pass const pass;
    if (!pass)
        return;
    close_entry_in_progress(state());
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_skipped(os, tu, reason); });
}

void unit_test_log_t::test_unit_aborted(test_unit const& tu) {
    gate_pass const pass;
    if (!pass)
        return;
    close_entry_in_progress(state());
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_aborted(os, tu); });
}

void unit_test_log_t::test_unit_timed_out(test_unit const& tu) {
    gate_pass const pass;
    if (!pass)
        return;
    close_entry_in_progress(state());
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_timed_out(os, tu); });
}

void unit_test_log_t::exception_caught(execution_exception const& ex) {
    gate_pass const pass;
    if (!pass)
        return;
    // The failure code chooses the level: 205 is still level_cpp_exception, 206 to 215 are
    // level_system_error, and from 216 on it is level_fatal_error.
    log_level const level = ex.failure() < 206   ? level_cpp_exception
                            : ex.failure() < 216 ? level_system_error
                                                 : level_fatal_error;
    log_dispatch_state& s = state();
    close_entry_in_progress(s);
    on_each_logger(s, [&s, &ex, level](logger_slot& slot) {
        if (slot.threshold() <= level) {
            slot.m_formatter->log_exception_start(*slot.m_stream, s.m_checkpoint_data, ex);
            write_context(slot, level);
            slot.m_formatter->log_exception_finish(*slot.m_stream);
        }
    });
    // Done after the walk and not inside it, because each logger reads the contexts for itself.
    framework::clear_context(-1);
}

// ---- configuration ----------------------------------------------------------

void unit_test_log_t::set_stream(std::ostream& os) {
    log_dispatch_state& s = state();
    // Changing the stream in the middle of an entry would split it over two streams, so the call
    // is ignored then.
    if (s.entry_in_progress())
        return;
    for (auto& slot : s.m_slots)
        slot.set_stream(os);
}

void unit_test_log_t::set_stream(output_format log_format, std::ostream& os) {
    log_dispatch_state& s = state();
    if (s.entry_in_progress())
        return;
    if (logger_slot* slot = s.first_slot(log_format))
        slot->set_stream(os);
}

std::ostream* unit_test_log_t::get_stream(output_format log_format) const {
    logger_slot* slot = state().first_slot(log_format);
    return slot ? slot->m_stream : nullptr;
}

// Sets the threshold of each slot, enabled or not, and returns the lowest one found before. A
// refused call returns level_invalid and changes nothing.
log_level unit_test_log_t::set_threshold_level(log_level lev) {
    log_dispatch_state& s = state();
    if (lev == level_invalid || s.entry_in_progress())
        return level_invalid;
    log_level previous = level_nothing;
    for (auto& slot : s.m_slots) {
        previous = std::min(previous, slot.threshold());
        slot.m_formatter->set_log_level(lev);
    }
    return previous;
}

log_level unit_test_log_t::set_threshold_level(output_format log_format, log_level lev) {
    log_dispatch_state& s = state();
    if (lev == level_invalid || s.entry_in_progress())
        return level_invalid;
    logger_slot* slot = s.first_slot(log_format);
    // No slot has this format; level_nothing tells this apart from the refusal above.
    if (!slot)
        return level_nothing;
    log_level const previous = slot->threshold();
    slot->m_formatter->set_log_level(lev);
    return previous;
}

// Only marks the slot. It is written to once configure has put it on the active list, which
// test_start sees to.
void unit_test_log_t::add_format(output_format log_format) {
    log_dispatch_state& s = state();
    if (s.entry_in_progress())
        return;
    if (logger_slot* slot = s.first_slot(log_format))
        slot->m_enabled = true;
}

// Enables the slots of this format and disables the rest; the active list stays as it is until
// configure runs.
void unit_test_log_t::set_format(output_format log_format) {
    log_dispatch_state& s = state();
    if (s.entry_in_progress())
        return;
    for (auto& slot : s.m_slots)
        slot.m_enabled = slot.m_format == log_format;
}

// The slot keeps ownership, so the pointer is good only while the slot exists; add_formatter
// removes the custom one. Null if no slot has the format.
unit_test_log_formatter* unit_test_log_t::get_formatter(output_format log_format) {
    logger_slot* slot = state().first_slot(log_format);
    return slot ? slot->m_formatter.get() : nullptr;
}

// Replaces the custom formatter. Null just removes the present one.
void unit_test_log_t::add_formatter(unit_test_log_formatter* the_formatter) {
    impl::pass_audience_changed();
    log_dispatch_state& s = state();
    // Whoever passes a formatter gives it to us, even when it is refused.
    std::shared_ptr<unit_test_log_formatter> owned(the_formatter);
    for (std::size_t i = 0; i < s.m_slots.size(); ++i) {
        if (s.m_slots[i].m_format != format_custom)
            continue;
        // The active list must not keep pointing at the slot that goes.
        std::erase(s.m_active, i);
        // Erasing moves the later slots down by one: with 0, 2 and 3 active and slot 2 removed,
        // index 3 has to become 2.
        for (std::size_t& j : s.m_active)
            if (j > i)
                --j;
        s.m_slots.erase(s.m_slots.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (!owned)
        return;
    // With the list empty nothing is written until configure builds it again with the new slot.
    s.m_active.clear();
    s.m_slots.emplace_back(format_custom, std::move(owned), true);
}

void unit_test_log_t::set_formatter(unit_test_log_formatter* the_formatter) {
    log_dispatch_state& s = state();
    if (s.entry_in_progress()) {
        // The caller has given the formatter away, so a refused one is deleted here.
        delete the_formatter;
        return;
    }
    // Finds the slot whose level and stream the new formatter takes over: the custom one, which
    // add_formatter puts last, or else the enabled one with the lowest format value.
    logger_slot const* reference = nullptr;
    for (auto const& slot : s.m_slots) {
        if (!slot.m_enabled)
            continue;
        if (!reference || slot.m_format < reference->m_format || slot.m_format == format_custom)
            reference = &slot;
    }
    bool const found = reference != nullptr;
    // Copied out now, since add_formatter erases and appends slots and reference may dangle after
    // that.
    log_level const level = found ? reference->threshold() : level_error;
    std::ostream* const stream = found ? reference->m_stream : &std::cout;

    // With null no slot changes, and only the active list is rebuilt.
    if (the_formatter) {
        add_formatter(the_formatter);
        for (auto& slot : s.m_slots)
            slot.m_enabled = slot.m_format == format_custom;
        if (found) {
            // the_formatter is owned by its new slot by now but is still valid. If no slot was
            // enabled before, it keeps the level it came with.
            the_formatter->set_log_level(level);
            set_stream(format_custom, *stream);
        }
    }
    configure();
}

// Rebuilds the active list from the slots that are enabled and not at level_nothing. An open entry
// is forgotten, not finished, so it has to be closed before.
void unit_test_log_t::configure() {
    log_dispatch_state& s = state();
    s.m_active.clear();
    for (std::size_t i = 0; i < s.m_slots.size(); ++i) {
        logger_slot& slot = s.m_slots[i];
        if (slot.m_enabled && slot.threshold() != level_nothing) {
            s.m_active.push_back(i);
            slot.m_entry_in_progress = false;
        }
    }
    impl::pass_audience_changed();
}

// ---- entries ----------------------------------------------------------------

unit_test_log_t& unit_test_log_t::operator<<(log::begin const& b) {
    gate_pass const pass;
    if (!pass)
        return *this;
    impl::quiet_pass_interrupted();
    log_dispatch_state& s = state();
    // Has to come before the clear below, because close_entry still compares the old entry's level
    // with the thresholds.
    close_entry_in_progress(s);
    for (std::size_t i : s.m_active)
        s.m_slots[i].m_saver->restore();
    // Only the data is set here. No formatter is called until the first value, when the level is
    // known.
    s.m_entry_data.clear();
    s.m_entry_data.m_file_name.assign(b.m_file_name.begin(), b.m_file_name.end());
    // A path written with backslashes, such as "src\a.cpp", is logged as "src/a.cpp".
    std::replace(s.m_entry_data.m_file_name.begin(), s.m_entry_data.m_file_name.end(), '\\', '/');
    s.m_entry_data.m_line = b.m_line_num;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::end const&) {
    gate_pass const pass;
    if (!pass)
        return *this;
    // If no slot opened the entry, the formatters are not called and only the contexts are
    // cleared.
    close_entry(state());
    return *this;
}

// The level must follow log::begin, which clears the entry's data, and precede the first value,
// which is filtered by it.
unit_test_log_t& unit_test_log_t::operator<<(log_level lev) {
    gate_pass const pass;
    if (!pass)
        return *this;
    state().m_entry_data.m_level = lev;
    return *this;
}

// Sets the level as operator<< does, but returns a collector whose destructor ends the entry. A
// false pass returns one too, so the rest of the statement still runs, and each value then takes
// its own pass.
ut_detail::entry_value_collector unit_test_log_t::operator()(log_level lev) {
    gate_pass const pass;
    if (!pass)
        return ut_detail::entry_value_collector();
    state().m_entry_data.m_level = lev;
    return ut_detail::entry_value_collector();
}

unit_test_log_t& unit_test_log_t::operator<<(cstring value) {
    gate_pass const pass;
    if (!pass)
        return *this;
    // An empty value is dropped before it can open an entry.
    if (!value.empty())
        add_value(value);
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(lazy_ostream const& value) {
    gate_pass const pass;
    if (!pass)
        return *this;
    if (!value.empty())
        add_value(value);
    return *this;
}

// Writes nothing; the data waits for exception_caught. The characters of msg are copied, so the
// caller's buffer may go once this returns.
void unit_test_log_t::set_checkpoint(cstring file, std::size_t line_num, cstring msg) {
    gate_pass const pass;
    if (!pass)
        return;
    log_checkpoint_data& checkpoint = state().m_checkpoint_data;
    checkpoint.m_file_name = file;
    checkpoint.m_line = line_num;
    checkpoint.m_message.assign(msg.begin(), msg.end());
}

// ---- value collector --------------------------------------------------------

namespace ut_detail {

// Only a collector with m_last set ends the entry.
entry_value_collector::~entry_value_collector() {
    if (m_last)
        unit_test_log_t::instance() << log::end();
}

// Returns itself, so a chain of values uses one collector and the entry ends once, after the last
// value.
entry_value_collector const& entry_value_collector::operator<<(lazy_ostream const& value) const {
    unit_test_log_t::instance() << value;
    return *this;
}

entry_value_collector const& entry_value_collector::operator<<(cstring value) const {
    unit_test_log_t::instance() << value;
    return *this;
}

} // namespace ut_detail

namespace log_dispatch::replay {

namespace {

// The bounds must stay equal to those in exception_caught, or a replayed exception would be
// filtered differently from a direct one.
log_level exception_level(execution_exception const& ex) {
    return ex.failure() < 206   ? level_cpp_exception
           : ex.failure() < 216 ? level_system_error
                                : level_fatal_error;
}

} // namespace

// Does not close an open entry as the observer method does, so entry_finish has to come before it.
void unit_aborted(test_unit const& tu) {
    gate_pass const pass;
    if (!pass)
        return;
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_aborted(os, tu); });
}

void unit_timed_out(test_unit const& tu) {
    gate_pass const pass;
    if (!pass)
        return;
    for_unit_event(
        [&](unit_test_log_formatter& f, std::ostream& os) { f.test_unit_timed_out(os, tu); });
}

void exception_start(log_checkpoint_data const& checkpoint, execution_exception const& ex) {
    gate_pass const pass;
    if (!pass)
        return;
    log_level const level = exception_level(ex);
    on_each_logger(state(), [&](logger_slot& slot) {
        if (slot.threshold() <= level) {
            // Remembers which slots were given the start, so that the contexts and the finish go
            // to the same ones.
            slot.m_exception_in_progress = true;
            slot.m_formatter->log_exception_start(*slot.m_stream, checkpoint, ex);
        }
    });
}

void exception_finish() {
    gate_pass const pass;
    if (!pass)
        return;
    on_each_logger(state(), [](logger_slot& slot) {
        if (slot.m_exception_in_progress) {
            slot.m_exception_in_progress = false;
            slot.m_formatter->log_exception_finish(*slot.m_stream);
        }
    });
}

// The entry brings its own data, so the shared m_entry_data stays untouched. The level is tested
// once here; the values and the finish then go by the flag alone.
void entry_start(log_entry_data const& entry, unit_test_log_formatter::log_entry_types kind) {
    gate_pass const pass;
    if (!pass)
        return;
    log_dispatch_state& s = state();
    for (std::size_t i : s.m_active)
        s.m_slots[i].m_saver->restore();
    on_each_logger(s, [&](logger_slot& slot) {
        // A slot whose entry is still open ignores another start, so each entry needs its
        // entry_finish before the next one begins.
        if (entry.m_level >= slot.threshold() && !slot.m_entry_in_progress) {
            slot.m_entry_in_progress = true;
            slot.m_formatter->log_entry_start(*slot.m_stream, entry, kind);
        }
    });
}

void entry_value(cstring value) {
    gate_pass const pass;
    if (!pass)
        return;
    on_each_logger(state(), [value](logger_slot& slot) {
        if (slot.m_entry_in_progress)
            slot.m_formatter->log_entry_value(*slot.m_stream, value);
    });
}

void entry_finish() {
    gate_pass const pass;
    if (!pass)
        return;
    on_each_logger(state(), [](logger_slot& slot) {
        if (slot.m_entry_in_progress) {
            slot.m_entry_in_progress = false;
            slot.m_formatter->log_entry_finish(*slot.m_stream);
        }
    });
}

// A context belongs to the entry or the exception it follows.
template <class F>
void on_loggers_in_context(log_level level, F const& f) {
    gate_pass const pass;
    if (!pass)
        return;
    on_each_logger(state(), [&](logger_slot& slot) {
        // The flags leave out slots that skipped the entry or exception. The level is tested as
        // well, because it is passed in apart from that of the entry.
        if ((slot.m_entry_in_progress || slot.m_exception_in_progress) && level >= slot.threshold())
            f(*slot.m_formatter, *slot.m_stream);
    });
}

// Calls must come as context_start, context for each text and context_finish, all before the entry
// or exception is finished.
void context_start(log_level level) {
    on_loggers_in_context(level, [level](unit_test_log_formatter& f, std::ostream& os) {
        f.entry_context_start(os, level);
    });
}

void context(log_level level, cstring text) {
    on_loggers_in_context(level, [level, text](unit_test_log_formatter& f, std::ostream& os) {
        f.log_entry_context(os, level, text);
    });
}

void context_finish(log_level level) {
    on_loggers_in_context(level, [level](unit_test_log_formatter& f, std::ostream& os) {
        f.entry_context_finish(os, level);
    });
}

void captured_output(test_unit const& tu, cstring out, cstring err) {
    gate_pass const pass;
    if (!pass)
        return;
    // Closed first, so that the output does not land inside an open entry. It then goes to each
    // active logger whatever its threshold.
    close_entry_in_progress(state());
    on_each_logger(state(), [&](logger_slot& slot) {
        slot.m_formatter->log_captured_output(*slot.m_stream, tu, out, err);
    });
}

} // namespace log_dispatch::replay

namespace framework::impl {

void log_setup_started() {
    state().m_run_started = false;
}

// A JUnit document is what CI servers read: when the set-up failed before a
// run started (the initialisation function, an empty tree or a filter that
// matches nothing), it is the fallback document rather than an empty file.
void finish_unstarted_logs() {
    gate_pass const pass;
    if (!pass)
        return;
    log_dispatch_state& s = state();
    if (s.m_run_started)
        return;
    // Set before writing, so that a second call adds no second document.
    s.m_run_started = true;
    // Walks the slots and not the active list, which configure may not have built when the set-up
    // fails; so m_enabled has to be tested here. The 0 passed to log_start is the number of test
    // cases.
    for (logger_slot& slot : s.m_slots) {
        if (!slot.m_enabled || slot.m_format != format_junit)
            continue;
        slot.m_formatter->log_start(*slot.m_stream, 0);
        slot.m_formatter->log_finish(*slot.m_stream);
        slot.m_stream->flush();
    }
}

} // namespace framework::impl

} // namespace quill::unit_test
