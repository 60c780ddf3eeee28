// Log formats of the test module's own, selected by name like the built-in
// ones: a formatter registered under a name is what --log_format=<name>
// (QUILL_TEST_LOG_FORMAT) and a --logger definition "<name>,level,sink"
// make the framework create and install.
//
//   class tap_formatter : public quill::unit_test::unit_test_log_formatter { ... };
//   QUILL_TEST_REGISTER_LOG_FORMATTER("TAP", tap_formatter)
//
//   ./tests --log_format=TAP          ./tests --logger=TAP,all,tap.txt:HRF,error,stderr
//
// Register at namespace scope, so that the name is known when the command
// line is read. The formatter class is built with `new` and no arguments
// when it is selected; the log owns it. Only one registered formatter is in
// use at a time, besides any built-in ones. A name that is a built-in
// format's or is registered twice fails the module's set-up with a message.
#ifndef QUILL_TEST_OUTPUT_NAMED_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_NAMED_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/unit_test_log_formatter.hpp>
#include <quill/utils/basic_cstring.hpp>

namespace quill::unit_test {

// Makes a new formatter, owned by the caller.
using log_formatter_factory = unit_test_log_formatter* (*)();

// Makes `name` a choice of --log_format and --logger; `name` must outlive
// the run (a string literal).
QUILL_TEST_DECL void register_log_formatter(cstring name, log_formatter_factory make);

namespace ut_detail {

template <class Formatter>
unit_test_log_formatter* make_log_formatter() {
    return new Formatter();
}

struct log_formatter_registrar {
    log_formatter_registrar(cstring name, log_formatter_factory make) {
        register_log_formatter(name, make);
    }
};

} // namespace ut_detail
} // namespace quill::unit_test

// a and b pasted into one token.
#define QUILL_TEST_FORMATTER_JOIN_IMPL_(a, b) a##b
// a and b pasted into one token after macro expansion.
#define QUILL_TEST_FORMATTER_JOIN_(a, b) QUILL_TEST_FORMATTER_JOIN_IMPL_(a, b)

// Registers formatter_class (a unit_test_log_formatter built with no
// arguments) under the name, a string literal.
#define QUILL_TEST_REGISTER_LOG_FORMATTER(name, formatter_class)                                   \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::log_formatter_registrar                 \
        QUILL_TEST_FORMATTER_JOIN_(quill_log_formatter_registrar_, __LINE__)(                      \
            name, &::quill::unit_test::ut_detail::make_log_formatter<formatter_class>);

#endif
