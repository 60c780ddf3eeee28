// Conversion through a facet into a buffer on the stack for short texts, on
// the heap otherwise.
#include <quill/filesystem/codecvt_error_category.hpp>
#include <quill/filesystem/path_traits.hpp>
#include <quill/system/system_error.hpp>

#include <cstring>
#include <memory>

namespace quill::filesystem::path_traits {

namespace {

constexpr std::size_t stack_buffer_size = 256;

// Output room for one conversion. Short requests get the whole stack array, so end() may lie
// beyond the size asked for. The contents start uninitialised; only what the facet wrote may be
// read.
template <class To>
class conversion_buffer {
public:
    explicit conversion_buffer(std::size_t size) : m_size(size) {
        if (m_size > stack_buffer_size)
            m_heap.reset(new To[m_size]);
        else
            m_size = stack_buffer_size;
    }
    To* begin() noexcept { return m_heap ? m_heap.get() : m_stack; }
    To* end() noexcept { return begin() + m_size; }

private:
    std::size_t m_size;
    std::unique_ptr<To[]> m_heap;
    To m_stack[stack_buffer_size];
};

// The facet's result value itself becomes the error code, to be read through
// codecvt_error_category().
[[noreturn]] void throw_conversion_error(std::codecvt_base::result r, char const* what) {
    throw system::system_error(static_cast<int>(r), codecvt_error_category(), what);
}

} // namespace

// Appends to `to` and keeps what it held. A null from_end means NUL-terminated text; empty input
// returns before the facet is called.
void convert(char const* from, char const* from_end, std::wstring& to, codecvt_type const& cvt) {
    if (!from_end)
        from_end = from + std::strlen(from);
    if (from == from_end)
        return;
    std::size_t const n = static_cast<std::size_t>(from_end - from);
    // Three wide characters per byte: 85 bytes ask for 255 and stay on the stack, 86 ask for 258
    // and go to the heap.
    conversion_buffer<wchar_t> buffer(3 * n);
    std::mbstate_t state{};
    char const* from_next = nullptr;
    wchar_t* to_next = nullptr;
    std::codecvt_base::result const r =
        cvt.in(state, from, from_end, from_next, buffer.begin(), buffer.end(), to_next);
    // Anything but ok throws, including partial, such as input that stops inside a multibyte
    // character. The append comes after this test, so `to` is unchanged on failure.
    if (r != std::codecvt_base::ok)
        throw_conversion_error(r, "quill::filesystem::path codecvt to wstring");
    to.append(buffer.begin(), to_next);
}

// With an explicit from_end, NULs inside the text are handed to the facet like other characters.
void convert(wchar_t const* from, wchar_t const* from_end, std::string& to,
             codecvt_type const& cvt) {
    if (!from_end)
        from_end = from + std::wcslen(from);
    if (from == from_end)
        return;
    std::size_t const n = static_cast<std::size_t>(from_end - from);
    // 63 wide characters ask for exactly 256 bytes and still fit the stack; 64 ask for 260.
    conversion_buffer<char> buffer(4 * n + 4);
    std::mbstate_t state{};
    wchar_t const* from_next = nullptr;
    char* to_next = nullptr;
    std::codecvt_base::result const r =
        cvt.out(state, from, from_end, from_next, buffer.begin(), buffer.end(), to_next);
    if (r != std::codecvt_base::ok)
        throw_conversion_error(r, "quill::filesystem::path codecvt to string");
    to.append(buffer.begin(), to_next);
}

} // namespace quill::filesystem::path_traits
