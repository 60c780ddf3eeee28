// The framework's runtime configuration: the names of its parameters, the
// configuration run over the command line and the environment, the reads of
// argument values, and the stream holder through which logs and reports reach
// their sinks.
#ifndef QUILL_TEST_UNIT_TEST_PARAMETERS_HPP
#define QUILL_TEST_UNIT_TEST_PARAMETERS_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/runtime/argument.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

namespace quill::unit_test::runtime_config {

// Parameter names, one constant per parameter.
QUILL_TEST_DECL extern std::string const qtrt_auto_start_dbg;
QUILL_TEST_DECL extern std::string const qtrt_break_exec_path;
QUILL_TEST_DECL extern std::string const qtrt_build_info;
QUILL_TEST_DECL extern std::string const qtrt_catch_sys_errors;
QUILL_TEST_DECL extern std::string const qtrt_color_output;
QUILL_TEST_DECL extern std::string const qtrt_detect_fp_except;
QUILL_TEST_DECL extern std::string const qtrt_detect_mem_leaks;
QUILL_TEST_DECL extern std::string const qtrt_list_content;
QUILL_TEST_DECL extern std::string const qtrt_list_labels;
QUILL_TEST_DECL extern std::string const qtrt_log_format;
QUILL_TEST_DECL extern std::string const qtrt_log_level;
QUILL_TEST_DECL extern std::string const qtrt_log_sink;
QUILL_TEST_DECL extern std::string const qtrt_combined_logger;
QUILL_TEST_DECL extern std::string const qtrt_output_format;
QUILL_TEST_DECL extern std::string const qtrt_random_seed;
QUILL_TEST_DECL extern std::string const qtrt_report_format;
QUILL_TEST_DECL extern std::string const qtrt_report_level;
QUILL_TEST_DECL extern std::string const qtrt_report_mem_leaks;
QUILL_TEST_DECL extern std::string const qtrt_report_sink;
QUILL_TEST_DECL extern std::string const qtrt_result_code;
QUILL_TEST_DECL extern std::string const qtrt_run_filters;
QUILL_TEST_DECL extern std::string const qtrt_save_test_pattern;
QUILL_TEST_DECL extern std::string const qtrt_show_progress;
QUILL_TEST_DECL extern std::string const qtrt_use_alt_stack;
QUILL_TEST_DECL extern std::string const qtrt_wait_for_debugger;
QUILL_TEST_DECL extern std::string const qtrt_help;
QUILL_TEST_DECL extern std::string const qtrt_usage;
QUILL_TEST_DECL extern std::string const qtrt_version;

// Parses the framework's arguments out of the command line (argc and argv
// are compacted) and the environment. Throws framework::setup_error for
// broken definitions and framework::nothing_to_test after help, usage,
// version or a reported input error.
QUILL_TEST_DECL void init(int& argc, char** argv);

// The arguments of the last configuration run.
QUILL_TEST_DECL runtime::arguments_store const& argument_store();

// The value of a framework parameter ("log_level", "run_test", ...) as a T.
template <class T>
T const& get(cstring parameter_name) {
    return argument_store().get<T>(parameter_name);
}

// Whether the parameter has a value.
inline bool has(cstring parameter_name) {
    return argument_store().has(parameter_name);
}

QUILL_TEST_DECL bool save_pattern(); // --save_pattern: output test streams save

// Where a log or a report goes: "stdout", "stderr" or a file it owns. A file
// is closed, after the reset action has run, when the holder opens another
// sink or is destroyed.
struct QUILL_TEST_DECL stream_holder {
    // Owns an open file sink and its reset action.
    struct QUILL_TEST_DECL callback_cleaner {
        // Runs `cleaner_callback` before the file closes.
        explicit callback_cleaner(function<void()> cleaner_callback)
            : m_cleaner_callback(std::move(cleaner_callback)) {}
        callback_cleaner(callback_cleaner const&) = delete;
        callback_cleaner& operator=(callback_cleaner const&) = delete;
        // Closes the file; output that could not be written is reported.
        ~callback_cleaner();

        function<void()> m_cleaner_callback; // the reset action
        std::ofstream m_file;                // the file
        std::string m_name;                  // its name, for messages
    };

    // Writes to `default_stream` until a sink is opened.
    explicit stream_holder(std::ostream& default_stream = std::cout) : m_stream(&default_stream) {}

    // Switches to "stdout", "stderr" or the file of that name (created anew);
    // `cleaner_callback` runs before that file is closed.
    void open_sink(cstring stream_name, function<void()> const& cleaner_callback = {});

    std::ostream& current_stream() const { return *m_stream; } // where output goes now

    // Whether a sink could not be opened or written in this process; each
    // such loss is reported on the standard error stream when it is found.
    static bool output_lost() noexcept;

private:
    std::shared_ptr<callback_cleaner> m_cleaner;
    std::ostream* m_stream;
};

} // namespace quill::unit_test::runtime_config

#endif
