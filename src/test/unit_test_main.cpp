/*
 * Takes a test module from start to exit code: it initialises the framework, then lists the test
 * tree or its labels or runs the tests, and finally shuts down. Exceptions from setup or the run
 * become a message or a ready-made result code. The result is settled only after shutdown, when
 * lost output or failures outside tests can still turn a success into a failure.
 */
#include <quill/test/unit_test_main.hpp>

#include "test/framework_state.hpp"
#include "test/listing_visitors.hpp"

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace quill::unit_test {

namespace {

int list_or_run(bool& ran) {
    namespace rc = runtime_config;
    if (rc::get<bool>(rc::qtrt_wait_for_debugger)) {
        std::ostream& report = results_reporter::get_stream();
        report << "Press any key to continue..." << std::endl;
        std::getchar();
        report << "Continuing..." << std::endl;
    }

    framework::finalize_setup_phase(invalid_unit_id);

    master_test_suite_t const& master = framework::master_test_suite();
    output_format const listing = rc::get<output_format>(rc::qtrt_list_content);
    // Zero is the default registered for list_content, so it means that no listing was requested.
    // A listing returns before ran is set, which lets the caller tell it from a run that also
    // returned 0.
    if (listing != output_format(0)) {
        std::ostream& os = results_reporter::get_stream();
        if (listing == format_dot) {
            ut_detail::dot_content_reporter reporter(os);
            traverse_test_tree(master.id, reporter, true);
        } else {
            ut_detail::hrf_content_reporter reporter(os);
            traverse_test_tree(master.id, reporter, true);
        }
        return 0;
    }

    if (rc::get<bool>(rc::qtrt_list_labels)) {
        ut_detail::labels_collector collector;
        traverse_test_tree(master.id, collector, true);
        std::ostream& os = results_reporter::get_stream();
        os << "Available labels:\n  ";
        for (std::string const& label : collector.labels())
            os << label << "\n  ";
        os << "\n";
        return 0;
    }

    ran = true;
    framework::run(invalid_unit_id, true);
    if (!rc::get<bool>(rc::qtrt_result_code))
        return 0;
    return results_collector_t::instance().results(master.id).result_code();
}

bool result_code_wanted() {
    try {
        return runtime_config::get<bool>(runtime_config::qtrt_result_code);
    } catch (...) {
        // A setting that cannot be read counts as wanted, so that a failure is not hidden.
        return true;
    }
}

void report_error(char const* head, char const* text) {
    results_reporter::get_stream() << head << text << std::endl;
    // The message is also kept in the shared framework state, where it outlives this call.
    framework::impl::framework_state::instance().setup_failure = std::string(head) + text;
}

} // namespace

int unit_test_main(init_unit_test_func init_func, int argc, char** argv) {
    int result = 0;
    bool ran = false;
    try {
        framework::init(init_func, argc, argv);
        result = list_or_run(ran);
    } catch (framework::nothing_to_test const& e) {
        // The exception carries its own code, for example 0 after a version request and 200 after
        // a bad argument; the text was already printed by init.
        result = e.result_code;
    } catch (framework::internal_error const& e) {
        report_error("Quill.Test framework internal error: ", e.what());
        result = 200;
    } catch (framework::setup_error const& e) {
        report_error("Test setup error: ", e.what());
        result = 200;
    } catch (std::logic_error const& e) {
        report_error("Test setup error: ", e.what());
        result = 200;
    } catch (...) {
        report_error("Quill.Test framework internal error: unknown reason", "");
        result = 200;
    }

    try {
        framework::shutdown();
    } catch (...) {
        std::cerr << "Quill.Test shutdown exception caught" << std::endl;
    }
    // A log or report that could not be written is not a success, nor is a
    // run after a check that failed while no test was running (a listing
    // stays a success).
    if (result == code_success && runtime_config::stream_holder::output_lost() &&
        result_code_wanted())
        result = code_exception_failure;
    // If a run returned success but failures_outside_tests is 1, the result becomes
    // code_test_failure. With result_code switched off it stays a success, and a code set by the
    // check above is not overwritten.
    if (result == code_success && ran &&
        framework::impl::framework_state::instance().failures_outside_tests != 0 &&
        result_code_wanted())
        result = code_test_failure;
    return result;
}

} // namespace quill::unit_test
