// Configuring the loggers from the framework's parameters: either the combined
// logger definition ("HRF,warning:XML,all,log.xml"), or the log level,
// format and sink parameters.
#include <quill/test/framework.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <quill/runtime/errors.hpp>

#include "test/file_on_first_write.hpp"
#include "test/log/log_dispatch_state.hpp"
#include "test/named_formatters.hpp"

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quill::unit_test {

namespace {

// Holds one sink per format value. The dispatcher's slots keep a bare pointer to their stream, so
// the holders live in a static and not in configure_loggers; release_log_sinks empties the map.
std::map<output_format, runtime_config::stream_holder>& log_sinks() {
    static std::map<output_format, runtime_config::stream_holder> sinks;
    return sinks;
}

// Null until add_test_runner_junit_log makes the file. It owns the stream the JUnit logger then
// writes to, and release_log_sinks destroys it.
std::unique_ptr<runtime_config::impl::file_on_first_write>& test_runner_file() {
    static std::unique_ptr<runtime_config::impl::file_on_first_write> file;
    return file;
}

runtime_config::stream_holder& log_sink_of(output_format f) {
    // A holder on std::cout is built only for a format that has none yet, so two definitions of
    // one format share a holder. References into a std::map stay valid when other formats are
    // added.
    return log_sinks().try_emplace(f, std::cout).first->second;
}

template <class Value, std::size_t N>
std::string choices(named_value<Value> const (&table)[N]) {
    std::string text;
    for (auto const& entry : table) {
        if (!text.empty())
            text += ", ";
        text.append(entry.name.begin(), entry.name.end());
    }
    return text;
}

// "a:b" into its definitions; a piece that starts with a slash or a
// backslash continues the previous one (a Windows path after a drive letter).
std::vector<std::string> split_definitions(std::string_view value) {
    std::vector<std::string> definitions;
    std::size_t start = 0;
    // With start equal to the size there is one more round, whose empty piece is dropped. So an
    // empty value gives no definitions, and "HRF::XML" gives two.
    while (start <= value.size()) {
        std::size_t stop = value.find(':', start);
        if (stop == std::string_view::npos)
            stop = value.size();
        std::string_view const piece = value.substr(start, stop - start);
        if (!piece.empty()) {
            // "HRF:XML,all,C:/log.xml" is cut into "HRF", "XML,all,C" and "/log.xml"; the last
            // piece goes back behind the second with its colon. A first piece with a leading slash
            // has nothing to join and stands alone.
            if ((piece.front() == '\\' || piece.front() == '/') && !definitions.empty())
                definitions.back().append(":").append(piece);
            else
                definitions.emplace_back(piece);
        }
        start = stop + 1;
    }
    return definitions;
}

// Returns at least one token, even for empty text, so callers may read the first without a check.
// Empty tokens are kept in place: "HRF,,log.xml" gives "HRF", "" and "log.xml", and
// apply_definition takes the empty one for a level not given.
std::vector<std::string> split_tokens(std::string_view definition) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        std::size_t const stop = definition.find(',', start);
        // Without a further comma stop is npos; npos - start still reaches past the end, and
        // substr cuts the count to what is left.
        tokens.emplace_back(definition.substr(start, stop - start));
        if (stop == std::string_view::npos)
            return tokens;
        start = stop + 1;
    }
}

// The formatter registered under `name`, or false.
bool registered_format_of(std::string const& name, output_format& format) {
    for (auto const& [registered, value] : impl::registered_format_names()) {
        if (registered == name) {
            format = value;
            return true;
        }
    }
    return false;
}

std::string logger_choices() {
    std::string text = choices(logger_format_names);
    for (auto const& entry : impl::registered_format_names())
        text.append(", ").append(entry.first);
    return text;
}

// Sets up one logger from "name,level,sink", where level and sink may be left out or empty; tokens
// after the third are not read. The first definition goes through the set calls and later ones
// through the add calls. registered_in_use carries over from one definition to the next.
void apply_definition(std::string const& definition, bool first, bool& registered_in_use) {
    unit_test_log_t& log = unit_test_log_t::instance();
    std::vector<std::string> const tokens = split_tokens(definition);

    output_format format = format_hrf;
    bool const builtin = value_from_name(logger_format_names, cstring(tokens[0]), format);
    if (!builtin && !registered_format_of(tokens[0], format)) {
        throw runtime::access_to_missing_argument()
            << "Unable to determine the logger type from '" << definition
            << "'. Possible choices are: " << logger_choices();
    }
    if (!builtin) {
        // A registered formatter takes the custom logger's place.
        if (registered_in_use) {
            throw runtime::access_to_missing_argument()
                << "Unable to use the logger '" << definition
                << "': only one registered log formatter can be used at a time";
        }
        registered_in_use = true;
        unit_test_log_formatter* const made = impl::make_registered_formatter(format);
        if (first)
            log.set_formatter(made);
        else
            log.add_formatter(made);
        // From here on the registered formatter is addressed as the custom logger: level, stream
        // and sink are all kept under format_custom. A second registered formatter would share
        // them, hence the refusal above.
        format = format_custom;
    } else if (first) {
        log.set_format(format);
    } else {
        log.add_format(format);
    }

    // A format that has no formatter ends the set-up here, before its level and sink are used.
    unit_test_log_formatter* formatter = log.get_formatter(format);
    if (!formatter)
        throw framework::setup_error("Logger setup error");

    if (tokens.size() > 1 && !tokens[1].empty()) {
        log_level level = level_invalid;
        if (!value_from_name(log_level_names, cstring(tokens[1]), level)) {
            throw runtime::access_to_missing_argument()
                << "Unable to determine the log level from '" << definition
                << "'. Possible choices are: " << choices(log_level_names);
        }
        log.set_threshold_level(format, level);
    }

    runtime_config::stream_holder& sink = log_sink_of(format);
    // Captures the format by value, because the holder may keep the callback longer than this call
    // lasts.
    auto const reset = [format] { unit_test_log_t::instance().set_stream(format, std::cout); };
    // The default description is asked for only when no sink is given: the JUnit formatter creates
    // the file it names while answering.
    if (tokens.size() > 2 && !tokens[2].empty())
        sink.open_sink(tokens[2], reset);
    else
        sink.open_sink(formatter->get_default_stream_description(), reset);
    log.set_stream(format, sink.current_stream());
}

// A combined definition with at least one value settles everything, and the level, format and sink
// parameters are then not read. They count only when it is absent or its list is empty.
void configure_loggers() {
    namespace rc = runtime_config;
    unit_test_log_t& log = unit_test_log_t::instance();

    // Comes before any name is looked up, so that a refused registration is reported with its own
    // reason and not as an unknown logger.
    impl::check_formatter_registrations();
    if (rc::has(rc::qtrt_combined_logger)) {
        auto const& values = rc::get<std::vector<std::string>>(rc::qtrt_combined_logger);
        if (!values.empty()) {
            // Both flags span all values, so giving the parameter twice has the effect of one
            // value joined by a colon.
            bool first = true;
            bool registered_in_use = false;
            for (std::string const& value : values) {
                for (std::string const& definition : split_definitions(value)) {
                    apply_definition(definition, first, registered_in_use);
                    first = false;
                }
            }
            log.configure();
            return;
        }
    }

    log.set_threshold_level(rc::get<log_level>(rc::qtrt_log_level));
    output_format const format = rc::get<output_format>(rc::qtrt_log_format);
    if (impl::is_registered_format(format)) {
        // In the place of the default logger, with its level and stream.
        log.set_format(format_hrf);
        log.set_formatter(impl::make_registered_formatter(format));
    } else {
        log.set_format(format);
    }
    runtime_config::stream_holder& sink = log_sink_of(format);
    // Without a sink parameter the holder stays as log_sink_of made it, on std::cout; the
    // formatter's default file is not asked for, unlike in apply_definition.
    if (rc::has(rc::qtrt_log_sink)) {
        sink.open_sink(rc::get<std::string>(rc::qtrt_log_sink),
                       [] { unit_test_log_t::instance().set_stream(std::cout); });
    }
    log.set_stream(sink.current_stream());
    log.configure();
}

// A test runner that names XML_OUTPUT_FILE reads a JUnit document of the run
// there, unless the parameters ask for a JUnit log of their own.
void add_test_runner_junit_log() {
    char const* const path = std::getenv("XML_OUTPUT_FILE");
    if (path == nullptr || *path == '\0')
        return;
    // There is no slot when the build has no JUnit formatter. m_enabled tells whether the
    // parameters already chose a JUnit log, so configure_loggers has to run before this.
    log_dispatch::logger_slot const* slot = log_dispatch::state().first_slot(format_junit);
    if (slot == nullptr || slot->m_enabled)
        return;
    unit_test_log_t& log = unit_test_log_t::instance();
    log.add_format(format_junit);
    // The runner takes a file it finds for the document, an empty one too:
    // the file is made only with the document.
    test_runner_file() = std::make_unique<runtime_config::impl::file_on_first_write>(path);
    log.set_stream(format_junit, *test_runner_file());
    // Needed a second time, since configure_loggers made its call before this logger was added.
    log.configure();
}

} // namespace

namespace framework::impl {

// Turns parameter errors into the framework's own exceptions: an init_error becomes a setup_error
// with the same message, while an input_error is printed to std::cerr and ends the run as
// nothing_to_test.
void setup_loggers() {
    try {
        configure_loggers();
        add_test_runner_junit_log();
    } catch (runtime::init_error const& e) {
        throw framework::setup_error(e.msg);
    } catch (runtime::input_error const& e) {
        std::cerr << e.msg << "\n\n";
        throw framework::nothing_to_test(200);
    }
}

void release_log_sinks() {
    log_sinks().clear();
    if (test_runner_file()) {
        // The logger leaves the file before the file is destroyed. Otherwise its slot would point
        // to a dead stream, and releasing the slot's saver would restore the state of one. A
        // second call finds no file and skips this.
        unit_test_log_t::instance().set_stream(format_junit, std::cout);
        test_runner_file().reset();
    }
}

} // namespace framework::impl

} // namespace quill::unit_test
