// Paths from arbitrary UTF-16 text: iterating and re-joining gives an equal
// path, decrementing from end() visits the same elements in reverse, and
// lexically_normal is idempotent. Any failure aborts.
#include "../../fuzz_print.hpp"

#include <quill/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using quill::filesystem::path;

namespace {

using fs_fuzz::print;

std::wstring const* current_text = nullptr;

[[noreturn]] void fail(char const* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (current_text) {
        quill::filesystem::path const p(*current_text);
        print("path", p.native());
        for (auto const& e : p)
            print("  forward element", e.native());
        std::size_t steps = 0;
        for (path::iterator it = p.end(); it != p.begin() && steps <= p.size(); ++steps)
            print("  backward element", (--it)->native());
        print("  lexically_normal", p.lexically_normal().native());
        print("  normalised twice", p.lexically_normal().lexically_normal().native());
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // One octet a unit, mostly the characters the rules care about; octets
    // from 0xF0 up stand for units outside ASCII.
    static constexpr wchar_t alphabet[] = L"/\\:.?acZ1 ";
    constexpr std::size_t alphabet_size = sizeof alphabet / sizeof alphabet[0] - 1;
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] >= 0xF0 ? static_cast<wchar_t>(0x3A0 + data[i])
                                : alphabet[data[i] % alphabet_size];

    current_text = &text;
    path const p(text);
    std::vector<path> forward;
    for (path::iterator it = p.begin(); it != p.end(); ++it) {
        if (forward.size() > text.size())
            fail("forward iteration does not end");
        forward.push_back(*it);
    }

    std::vector<path> backward;
    for (path::iterator it = p.end(); it != p.begin();) {
        --it;
        if (backward.size() > text.size())
            fail("backward iteration does not reach begin()");
        backward.push_back(*it);
    }
    if (backward.size() != forward.size())
        fail("backward iteration visits a different number of elements");
    for (std::size_t i = 0; i < forward.size(); ++i)
        if (backward[forward.size() - 1 - i].native() != forward[i].native())
            fail("backward iteration visits different elements");

    // On Windows a colon belongs to the root name only, and that is where the
    // next two hold: appending adds no separator after a colon, so a later
    // element ending with one ("a/b:/c") merges with the next when re-joined,
    // and a later element holding one becomes a root name once normalisation
    // brings it to the front ("a/../b:c").
    path const normal = p.lexically_normal();
    bool const colons_in_root_name_only =
        forward.empty() || text.find(L':', p.begin()->size()) == std::wstring::npos;
    if (colons_in_root_name_only) {
        path joined;
        for (path const& e : forward)
            joined /= e;
        if (joined.compare(p) != 0)
            fail("re-joined elements differ");
        if (normal.lexically_normal().native() != normal.native())
            fail("lexically_normal is not idempotent");
    }

    // A non-empty path always has a file name (a trailing separator's is
    // "."), which is why has_filename() only asks for a non-empty path.
    if (p.has_filename() == p.filename().empty())
        fail("has_filename() disagrees with filename()");

    // The remaining queries must merely hold up.
    (void)p.root_path();
    (void)p.relative_path();
    (void)p.parent_path();
    (void)p.stem();
    (void)p.extension();
    (void)p.lexically_relative(normal);
    path modified(p);
    modified.remove_filename();
    modified.replace_extension(path(L"x"));
    return 0;
}
