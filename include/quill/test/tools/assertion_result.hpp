// assertion_result: what a predicate returns, a truth value with an optional
// message explaining it. The message stream is made on first use only, so a
// plain true or false costs nothing.
#ifndef QUILL_TEST_TOOLS_ASSERTION_RESULT_HPP
#define QUILL_TEST_TOOLS_ASSERTION_RESULT_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/string_ostream.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace quill {
namespace test_tools {

// An output string stream.
template <class CharT>
class basic_wrap_stringstream {
public:
    using string_type = std::basic_string<CharT>; // the kept text's type

    std::basic_ostream<CharT>& stream() { return m_stream; } // the stream itself
    basic_wrap_stringstream& ref() { return *this; }         // this, as an lvalue (for temporaries)

    // What was written so far.
    string_type const& str() { return m_stream.text(); }

    // Writes t to the stream.
    template <class T>
    friend basic_wrap_stringstream& operator<<(basic_wrap_stringstream& targ, T const& t) {
        targ.m_stream << t;
        return targ;
    }
    template <class T>
    friend basic_wrap_stringstream& operator<<(basic_wrap_stringstream&& targ, T const& t) {
        targ.m_stream << t;
        return targ;
    }

private:
    detail::basic_string_ostream<CharT> m_stream;
};

using wrap_stringstream = basic_wrap_stringstream<char>; // for narrow text

// A boolean with an optional message: what a predicate tells a check, and
// what a precondition returns.
class assertion_result {
    struct boolean_testable {
        int member;
    };
    using safe_bool = int boolean_testable::*;

public:
    // The value, without a message.
    assertion_result(bool pv) noexcept : m_value(pv) {} // NOLINT(google-explicit-constructor)
    assertion_result(assertion_result const&) = default;
    assertion_result(assertion_result&&) noexcept = default;
    assertion_result& operator=(assertion_result const&) = default;
    assertion_result& operator=(assertion_result&&) noexcept = default;
    // A new value; the message stays.
    assertion_result& operator=(bool pv) noexcept {
        m_value = pv;
        return *this;
    }

    // Tests the value.
    bool operator!() const noexcept { return !m_value; }
    operator safe_bool() const noexcept { // NOLINT(google-explicit-constructor)
        return m_value ? &boolean_testable::member : nullptr;
    }

    bool value() const noexcept { return m_value; } // the value

    // True until the message stream is first asked for.
    bool has_empty_message() const noexcept { return !m_message; }

    // The message, to write to (made on first use) or to read.
    wrap_stringstream& message() {
        if (!m_message)
            m_message = std::make_shared<wrap_stringstream>();
        return *m_message;
    }
    cstring message() const { return m_message ? cstring(m_message->str()) : cstring(); }

private:
    bool m_value;
    std::shared_ptr<wrap_stringstream> m_message;
};

} // namespace test_tools
} // namespace quill

#endif
