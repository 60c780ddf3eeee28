// The standard insertions behind write_value, compiled once here instead of
// in every test source.
#include <quill/test/utils/write_value.hpp>

#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace quill {
namespace unit_test {
namespace ut_detail {

// The stream's own operator<< for each of these types.
#define QUILL_STREAM_INSERT(T)                                                                     \
    std::ostream& insert(std::ostream& os, T v) {                                                  \
        return os << v;                                                                            \
    }
// These go through the stream's formatted output, so its flags and width apply: bool prints 1 or 0
// unless boolalpha is set, and the signed and unsigned char forms print a character, not a number.
QUILL_STREAM_INSERT(bool)
QUILL_STREAM_INSERT(char)
QUILL_STREAM_INSERT(signed char)
QUILL_STREAM_INSERT(unsigned char)
QUILL_STREAM_INSERT(short)
QUILL_STREAM_INSERT(unsigned short)
QUILL_STREAM_INSERT(int)
QUILL_STREAM_INSERT(unsigned)
QUILL_STREAM_INSERT(long)
QUILL_STREAM_INSERT(unsigned long)
QUILL_STREAM_INSERT(long long)
QUILL_STREAM_INSERT(unsigned long long)
QUILL_STREAM_INSERT(float)
QUILL_STREAM_INSERT(double)
QUILL_STREAM_INSERT(long double)
QUILL_STREAM_INSERT(void const*)
#undef QUILL_STREAM_INSERT

// A null character pointer would set badbit on the stream, and every later
// line written to it would be lost.
std::ostream& insert(std::ostream& os, char const* v) {
    return os << (v ? v : "null string");
}
std::ostream& insert(std::ostream& os, signed char const* v) {
    // Forwarding to the char overload, rather than streaming the pointer here, keeps its null
    // check in force.
    return insert(os, reinterpret_cast<char const*>(v));
}
std::ostream& insert(std::ostream& os, unsigned char const* v) {
    return insert(os, reinterpret_cast<char const*>(v));
}

std::ostream& insert(std::ostream& os, std::nullptr_t) {
    return os << "nullptr";
}
// The length is explicit, so `s` needs no terminator and embedded zero characters are written too.
// The text goes out in one insertion, so a field width set on the stream pads it as a whole.
std::ostream& insert_chars(std::ostream& os, char const* s, std::size_t n) {
    return os << std::string_view(s, n);
}

namespace {

void put_utf8(std::string& out, char32_t c) {
    // Replacing invalid values before the length is chosen makes them take the three-byte branch.
    // For a valid example, 0x20ac gives 0xe2, then 0x82 from the middle six bits, then 0xac from
    // the low six.
    if (c >= 0x110000 || (c >= 0xd800 && c <= 0xdfff))
        c = 0xfffd;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::ostream& utf16_text(std::ostream& os, char16_t const* s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = s[i];
        // The bound is tested before s[i + 1] is read, so a high surrogate in last place stays
        // unpaired. The `++i` below consumes the low half: 0xd83d 0xde00 gives 0x10000 + 0xf400 +
        // 0x200 = 0x1f600.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < n && s[i + 1] >= 0xdc00 && s[i + 1] <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + (s[++i] - 0xdc00);
        put_utf8(out, c); // an unpaired surrogate becomes U+FFFD
    }
    return insert_chars(os, out.data(), out.size());
}

std::ostream& utf32_text(std::ostream& os, char32_t const* s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        put_utf8(out, s[i]);
    return insert_chars(os, out.data(), out.size());
}

template <class T>
void exact(std::ostream& os, T value) {
    // max_digits10 significant digits tell any two values of T apart; for float that is 9, so 0.1f
    // prints as 0.100000001 in default notation. The caller's precision is put back afterwards.
    std::streamsize const precision = os.precision(std::numeric_limits<T>::max_digits10);
    os << value;
    os.precision(precision);
}
// The stream's own notation at the smallest precision that gives the value
// back when read.
template <class T>
void shortest(std::ostream& os, T value) {
    if (value == value) { // NaN never reads back as itself
        // Stops one short of max_digits10 because exact() below covers that precision, as it does
        // NaN. The shortest text may be in exponent form: 100.0 already reads back from 1e+02 at
        // one digit.
        for (int digits = 1; digits < std::numeric_limits<T>::max_digits10; ++digits) {
            std::ostringstream text;
            text.precision(digits);
            text << value;
            std::istringstream back(text.str());
            T read{};
            // The extraction must succeed as well as match. The largest float at four digits is
            // 3.403e+38, which overflows on reading: the stream fails but stores the largest
            // float, which would compare equal.
            if (back >> read && read == value) {
                os << text.str();
                return;
            }
        }
    }
    exact(os, value);
}

} // namespace

void insert_shortest(std::ostream& os, float v) {
    shortest(os, v);
}
void insert_shortest(std::ostream& os, double v) {
    shortest(os, v);
}
void insert_shortest(std::ostream& os, long double v) {
    shortest(os, v);
}

void insert_exact(std::ostream& os, float v) {
    exact(os, v);
}
void insert_exact(std::ostream& os, double v) {
    exact(os, v);
}
void insert_exact(std::ostream& os, long double v) {
    exact(os, v);
}

std::ostream& insert_text(std::ostream& os, wchar_t const* s, std::size_t n) {
    // The width of wchar_t decides whether units are read as UTF-16, with surrogate pairs joined,
    // or as whole code points. The copy converts each unit, since wchar_t is a distinct type from
    // char16_t and char32_t.
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        std::u16string units(s, s + n);
        return utf16_text(os, units.data(), units.size());
    } else {
        std::u32string units(s, s + n);
        return utf32_text(os, units.data(), units.size());
    }
}
std::ostream& insert_text(std::ostream& os, char16_t const* s, std::size_t n) {
    return utf16_text(os, s, n);
}
std::ostream& insert_text(std::ostream& os, char32_t const* s, std::size_t n) {
    return utf32_text(os, s, n);
}
std::ostream& insert_text(std::ostream& os, char8_t const* s, std::size_t n) {
    // The bytes are already UTF-8 and pass through unchanged, without the U+FFFD replacement the
    // wider encodings get.
    return insert_chars(os, reinterpret_cast<char const*>(s), n);
}
std::ostream& insert_code(std::ostream& os, char32_t c) {
    std::string out;
    // A surrogate passed here has no partner to join, so it comes out as U+FFFD.
    put_utf8(out, c);
    return insert_chars(os, out.data(), out.size());
}

} // namespace ut_detail
} // namespace unit_test
} // namespace quill
