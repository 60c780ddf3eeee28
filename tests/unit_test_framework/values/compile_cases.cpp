// Values that print wherever `os << v` compiles (and a few where it does
// not): this file only has to compile, at each standard and with each
// compiler and standard library. Nothing here runs.
#include <quill/test/test_tools.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace compile_cases {

struct converts_to_int {
    operator int() const { return 1; }
};

// The conversion is explicit, so the object works as a condition but `os << explicit_bool()` does
// not compile; a check has to accept an operand it cannot stream.
struct explicit_bool {
    explicit operator bool() const { return false; }
};

struct streamed_by_template {
    bool operator==(streamed_by_template) const { return true; }
};
// The stream type is deduced, so the operator returns the type it was called with, which need not
// be std::ostream.
template <class OS>
OS& operator<<(OS& os, streamed_by_template const&) {
    return os;
}

[[maybe_unused]] void checks() {
    std::vector<bool> bits{true, false};
    // A non-const vector<bool> yields a temporary proxy object here, not a bool. The bit is true,
    // so operands in this function matter for their types, not for whether the checks would pass.
    QUILL_CHECK_EQUAL(bits[0], false);
    QUILL_CHECK_EQUAL_COLLECTIONS(bits.begin(), bits.end(), bits.begin(), bits.end());
    QUILL_CHECK_EQUAL(bits, bits);
    // An atomic cannot be copied, so the check has to reach it through a reference.
    std::atomic<int> const atomic_one{1};
    QUILL_CHECK_EQUAL(atomic_one, 1);
    int one = 1;
    QUILL_CHECK_EQUAL(std::ref(one), 1);
    QUILL_CHECK_EQUAL(std::cref(one), 1);
    QUILL_CHECK_EQUAL(converts_to_int(), 1);
    QUILL_TEST(converts_to_int() == 1);

    QUILL_TEST(std::function<void()>());
    QUILL_TEST(std::unique_ptr<int>());
    QUILL_TEST(explicit_bool());
    // This message compiles only once a stream stands to the left of its first operand.
    QUILL_CHECK_MESSAGE(true, streamed_by_template() << " and more");
    QUILL_CHECK_EQUAL(streamed_by_template(), streamed_by_template());

    // From C++20 on, std::ostream deletes operator<< for these character types; before that they
    // printed as integers.
    QUILL_CHECK_EQUAL(L'a', L'b');
    QUILL_CHECK_EQUAL(u'a', u'b');
    QUILL_CHECK_EQUAL(U'a', U'b');
    QUILL_CHECK_EQUAL(std::wstring(L"a"), L"a");
    QUILL_CHECK_EQUAL(std::wstring_view(L"a"), std::wstring_view(L"a"));
    QUILL_CHECK_EQUAL(std::u16string(u"a"), u"a");
    QUILL_CHECK_EQUAL(std::u16string_view(u"a"), u"a");
    QUILL_CHECK_EQUAL(std::u32string(U"a"), U"a");
    QUILL_CHECK_MESSAGE(true, u"text" << U'x' << std::u16string(u"y") << L'w' << L"address");
#if defined(__cpp_char8_t)
    QUILL_CHECK_EQUAL(std::u8string(u8"a"), u8"a");
    QUILL_CHECK_EQUAL(u8'a', u8'b');
    QUILL_CHECK_MESSAGE(true, u8"text" << std::u8string_view(u8"view"));
#endif

    QUILL_CHECK_EQUAL(std::make_pair(1, 'c'), std::make_pair(1, 'c'));
    QUILL_CHECK_EQUAL(std::make_tuple(1, std::string("s")), std::make_tuple(1, std::string("s")));
    QUILL_CHECK_EQUAL(std::optional<int>(), std::nullopt);
    QUILL_CHECK_EQUAL_MESSAGE(std::optional<int>(1), 1, "optional");
}

} // namespace compile_cases
