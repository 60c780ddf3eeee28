// The UTF-8 facet on arbitrary octets: no crash and no read outside the
// range (the input is an exact heap copy under AddressSanitizer), results
// that stay inside their ranges, and a round trip of text that decodes.
#include <quill/filesystem/detail/utf8_codecvt_facet.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct facet : quill::filesystem::detail::utf8_codecvt_facet {
    facet() : quill::filesystem::detail::utf8_codecvt_facet(1) {}
    ~facet() override = default;
};

[[noreturn]] void fail(char const* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static facet const cvt;
    using result = std::codecvt_base::result;

    std::unique_ptr<char[]> const input(new char[size ? size : 1]);
    if (size)
        std::memcpy(input.get(), data, size);
    char const* const first = input.get();
    char const* const last = first + size;

    // The room varies with the input so that partial output is reached too.
    std::size_t const room = size == 0 ? 1 : (data[0] % 4 == 0 ? size / 2 + 1 : size);
    std::unique_ptr<wchar_t[]> const wide(new wchar_t[room]);
    std::mbstate_t state{};
    char const* from_next = nullptr;
    wchar_t* to_next = nullptr;
    result const r = cvt.in(state, first, last, from_next, wide.get(), wide.get() + room, to_next);
    if (from_next < first || from_next > last || to_next < wide.get() ||
        to_next > wide.get() + room)
        fail("do_in left its ranges");

    std::size_t const max = size == 0 ? 0 : data[size - 1];
    int const length = cvt.length(state, first, last, max);
    if (length < 0 || static_cast<std::size_t>(length) > size)
        fail("do_length outside the range");

    if (r == result::ok) {
        // Text that decodes encodes back to the same units.
        std::size_t const units = static_cast<std::size_t>(to_next - wide.get());
        std::unique_ptr<char[]> const narrow(new char[3 * units + 1]);
        wchar_t const* wide_next = nullptr;
        char* narrow_next = nullptr;
        if (cvt.out(state, wide.get(), to_next, wide_next, narrow.get(),
                    narrow.get() + 3 * units + 1, narrow_next) != result::ok)
            fail("decoded text does not encode");
        std::size_t const octets = static_cast<std::size_t>(narrow_next - narrow.get());
        std::unique_ptr<wchar_t[]> const again(new wchar_t[units + 1]);
        char const* again_from = nullptr;
        wchar_t* again_to = nullptr;
        if (cvt.in(state, narrow.get(), narrow.get() + octets, again_from, again.get(),
                   again.get() + units + 1, again_to) != result::ok ||
            static_cast<std::size_t>(again_to - again.get()) != units ||
            std::memcmp(again.get(), wide.get(), units * sizeof(wchar_t)) != 0)
            fail("round trip changed the text");
    }
    return 0;
}
