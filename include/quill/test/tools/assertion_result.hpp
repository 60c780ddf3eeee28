// assertion_result: what a predicate returns, a truth value with an optional
// message explaining it. The message stream is made on first use only, so a
// plain true or false costs nothing. Streams and strings are only named
// here; the library keeps the text.
#ifndef QUILL_TEST_TOOLS_ASSERTION_RESULT_HPP
#define QUILL_TEST_TOOLS_ASSERTION_RESULT_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/utils/write_value.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <iosfwd>

namespace quill {
namespace test_tools {
namespace tt_detail {

struct shared_message;

// The stream and text of a wrap_stringstream, made and kept by the library.
template <class CharT>
struct wrap_stream_impl;
QUILL_TEST_DECL wrap_stream_impl<char>* wrap_stream_create(char);
QUILL_TEST_DECL wrap_stream_impl<wchar_t>* wrap_stream_create(wchar_t);
QUILL_TEST_DECL void wrap_stream_destroy(wrap_stream_impl<char>* impl) noexcept;
QUILL_TEST_DECL void wrap_stream_destroy(wrap_stream_impl<wchar_t>* impl) noexcept;
QUILL_TEST_DECL std::ostream& wrap_stream_stream(wrap_stream_impl<char>* impl) noexcept;
QUILL_TEST_DECL std::wostream& wrap_stream_stream(wrap_stream_impl<wchar_t>* impl) noexcept;
QUILL_TEST_DECL std::string const& wrap_stream_text(wrap_stream_impl<char>* impl);
QUILL_TEST_DECL std::wstring const& wrap_stream_text(wrap_stream_impl<wchar_t>* impl);

} // namespace tt_detail

// An output string stream.
template <class CharT>
class basic_wrap_stringstream {
    static_assert(meta::is_same_v<CharT, char> || meta::is_same_v<CharT, wchar_t>,
                  "a wrap_stringstream holds char or wchar_t text");

public:
    using string_type = std::basic_string<CharT>; // the kept text's type

    basic_wrap_stringstream() : m_impl(tt_detail::wrap_stream_create(CharT())) {}
    ~basic_wrap_stringstream() {
        if (m_owned)
            tt_detail::wrap_stream_destroy(m_impl);
    }
    basic_wrap_stringstream(basic_wrap_stringstream const&) = delete;
    basic_wrap_stringstream& operator=(basic_wrap_stringstream const&) = delete;

    std::basic_ostream<CharT>& stream() { // the stream itself
        return tt_detail::wrap_stream_stream(m_impl);
    }
    basic_wrap_stringstream& ref() { return *this; } // this, as an lvalue (for temporaries)

    // What was written so far.
    string_type const& str() { return tt_detail::wrap_stream_text(m_impl); }

    // Writes t to the stream, as the stream's own << would.
    template <class T>
    friend basic_wrap_stringstream& operator<<(basic_wrap_stringstream& targ, T const& t) {
        targ.write(t);
        return targ;
    }
    template <class T>
    friend basic_wrap_stringstream& operator<<(basic_wrap_stringstream&& targ, T const& t) {
        targ.write(t);
        return targ;
    }

private:
    friend struct tt_detail::shared_message;
    // A stream kept by its owner (one allocation for a shared message).
    explicit basic_wrap_stringstream(tt_detail::wrap_stream_impl<CharT>* impl) noexcept
        : m_impl(impl), m_owned(false) {}

    template <class T>
    void write(T const& t) {
        if constexpr (meta::is_same_v<CharT, char>)
            unit_test::ut_detail::write_value(stream(), t);
        else
            stream() << t;
    }

    tt_detail::wrap_stream_impl<CharT>* m_impl;
    bool m_owned = true;
};

using wrap_stringstream = basic_wrap_stringstream<char>; // for narrow text

namespace tt_detail {

// The message of an assertion_result, shared by its copies: a wrap_stringstream
// and a count of the results that hold it, in the library.
QUILL_TEST_DECL shared_message* message_create();
QUILL_TEST_DECL void message_acquire(shared_message* m) noexcept;
QUILL_TEST_DECL void message_release(shared_message* m) noexcept;
QUILL_TEST_DECL wrap_stringstream& message_stream(shared_message* m) noexcept;
QUILL_TEST_DECL cstring message_text(shared_message* m);

} // namespace tt_detail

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
    // Copies share the message.
    assertion_result(assertion_result const& other) noexcept
        : m_value(other.m_value), m_message(other.m_message) {
        if (m_message)
            tt_detail::message_acquire(m_message);
    }
    assertion_result(assertion_result&& other) noexcept
        : m_value(other.m_value), m_message(other.m_message) {
        other.m_message = nullptr;
    }
    assertion_result& operator=(assertion_result const& other) noexcept {
        if (other.m_message)
            tt_detail::message_acquire(other.m_message);
        if (m_message)
            tt_detail::message_release(m_message);
        m_value = other.m_value;
        m_message = other.m_message;
        return *this;
    }
    assertion_result& operator=(assertion_result&& other) noexcept {
        if (this != &other) {
            if (m_message)
                tt_detail::message_release(m_message);
            m_value = other.m_value;
            m_message = other.m_message;
            other.m_message = nullptr;
        }
        return *this;
    }
    ~assertion_result() {
        if (m_message)
            tt_detail::message_release(m_message);
    }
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
            m_message = tt_detail::message_create();
        return tt_detail::message_stream(m_message);
    }
    cstring message() const { return m_message ? tt_detail::message_text(m_message) : cstring(); }

private:
    bool m_value;
    tt_detail::shared_message* m_message = nullptr;
};

} // namespace test_tools
} // namespace quill

#endif
