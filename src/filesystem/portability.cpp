// File name checks: characters are bytes of the narrow name.
#include <quill/filesystem/portability.hpp>

#include <string_view>

namespace quill::filesystem {

namespace {

using namespace std::string_view_literals;

// Control characters, the reserved punctuation, and NUL.
constexpr std::string_view windows_invalid_chars =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
    "<>:\"/\\|\0"sv;
// The sv suffix keeps the final NUL in the view: 31 control characters, 7 punctuation marks and
// the NUL make 39. Built from a plain pointer, the view would stop before it.
static_assert(windows_invalid_chars.size() == 39);

constexpr std::string_view portable_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
static_assert(portable_chars.size() == 65);

bool is_dot_or_dot_dot(std::string const& name) {
    return name == "." || name == "..";
}

bool only_portable_chars(std::string const& name) {
    return name.find_first_not_of(portable_chars) == std::string::npos;
}

char lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name devices in every
// directory, in any case and whatever extension follows: "nul.txt" is NUL.
bool is_reserved_device_name(std::string const& name) {
    std::string_view base(name);
    base = base.substr(0, base.find('.'));
    // Spaces before the extension go too, so "con .txt" comes down to "con" and is refused.
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    std::string folded;
    for (char c : base)
        folded += lower(c);
    if (folded == "con" || folded == "prn" || folded == "aux" || folded == "nul")
        return true;
    // One digit from 1 to 9 must follow, so "com1" is a device while "com0" and "com10" are not.
    return folded.size() == 4 &&
           (folded.compare(0, 3, "com") == 0 || folded.compare(0, 3, "lpt") == 0) &&
           folded[3] >= '1' && folded[3] <= '9';
}

} // namespace

bool windows_name(std::string const& name) {
    // The empty test has to stay first, since front() and back() need at least one character.
    if (name.empty() || name.front() == ' ' ||
        name.find_first_of(windows_invalid_chars) != std::string::npos || name.back() == ' ' ||
        is_reserved_device_name(name))
        return false;
    if (name.size() == 1)
        return true;
    // A lone "." has returned above, so ".." is the one name ending in a dot that passes; "a." is
    // refused.
    if (name.back() == '.')
        return name == "..";
    return true;
}

bool portable_posix_name(std::string const& name) {
    return !name.empty() && only_portable_chars(name);
}

bool portable_name(std::string const& name) {
    if (name.empty())
        return false;
    // Accepted here because the leading-dot test below would refuse both.
    if (is_dot_or_dot_dot(name))
        return true;
    return windows_name(name) && only_portable_chars(name) && name[0] != '.' && name[0] != '-';
}

bool portable_directory_name(std::string const& name) {
    if (is_dot_or_dot_dot(name))
        return true;
    return portable_name(name) && name.find('.') == std::string::npos;
}

bool portable_file_name(std::string const& name) {
    if (!portable_name(name) || is_dot_or_dot_dot(name))
        return false;
    std::size_t const dot = name.find('.');
    if (dot == std::string::npos)
        return true;
    // In "readme.txt" the dot is at 6 and 10 - 6 - 1 = 3 passes; "a.html" gives 4 and fails, and
    // "a.b.c" fails on its second dot.
    return name.find('.', dot + 1) == std::string::npos && name.size() - dot - 1 <= 3;
}

bool native(std::string const& name) {
    return windows_name(name);
}

} // namespace quill::filesystem
