// The library side of assertion_result and wrap_stringstream: the string
// streams and the shared messages.
#include <quill/detail/string_ostream.hpp>
#include <quill/test/tools/assertion_result.hpp>

#include <atomic>
#include <string>

namespace quill {
namespace test_tools {
namespace tt_detail {

template <class CharT>
struct wrap_stream_impl {
    detail::basic_string_ostream<CharT> m_stream;
};

// The unnamed argument only picks the character type by overload. The caller owns the result and
// must hand it to wrap_stream_destroy.
wrap_stream_impl<char>* wrap_stream_create(char) {
    return new wrap_stream_impl<char>();
}
wrap_stream_impl<wchar_t>* wrap_stream_create(wchar_t) {
    return new wrap_stream_impl<wchar_t>();
}
void wrap_stream_destroy(wrap_stream_impl<char>* impl) noexcept {
    delete impl;
}
void wrap_stream_destroy(wrap_stream_impl<wchar_t>* impl) noexcept {
    delete impl;
}
std::ostream& wrap_stream_stream(wrap_stream_impl<char>* impl) noexcept {
    return impl->m_stream;
}
std::wostream& wrap_stream_stream(wrap_stream_impl<wchar_t>* impl) noexcept {
    return impl->m_stream;
}
std::string const& wrap_stream_text(wrap_stream_impl<char>* impl) {
    return impl->m_stream.text();
}
std::wstring const& wrap_stream_text(wrap_stream_impl<wchar_t>* impl) {
    return impl->m_stream.text();
}

// m_impl is declared before m_stream, so the stream object that points to it is destroyed first.
struct shared_message {
    shared_message() : m_stream(&m_impl) {}

    wrap_stream_impl<char> m_impl;
    wrap_stringstream m_stream; // over m_impl
    // Starts at 1 for whoever called message_create, so the creator releases without a prior
    // acquire.
    std::atomic<long> m_holders{1};
};

shared_message* message_create() {
    return new shared_message();
}
// Relaxed order is enough: the caller must already be a holder, so the count cannot reach zero
// meanwhile.
void message_acquire(shared_message* m) noexcept {
    m->m_holders.fetch_add(1, std::memory_order_relaxed);
}
// fetch_sub gives the count before the subtraction, so 1 marks the last holder. acq_rel makes the
// writes of the other holders visible before the delete.
void message_release(shared_message* m) noexcept {
    if (m->m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m;
}
wrap_stringstream& message_stream(shared_message* m) noexcept {
    return m->m_stream;
}
cstring message_text(shared_message* m) {
    return cstring(m->m_stream.str());
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill
