// The standard insertions behind write_value, compiled once here instead of
// in every test source.
#include <quill/test/utils/write_value.hpp>

#include <limits>
#include <ostream>
#include <string_view>

namespace quill {
namespace unit_test {
namespace ut_detail {

// The stream's own operator<< for each of these types.
#define QUILL_STREAM_INSERT(T)                                                                     \
    std::ostream& insert(std::ostream& os, T v) {                                                  \
        return os << v;                                                                            \
    }
// Each line defines a plain overload for one exact type, so a value keeps the formatting its own
// type gets from the stream. The three character types print as characters, not numbers: an
// unsigned char of 65 comes out as A in ASCII.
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
QUILL_STREAM_INSERT(char const*)
QUILL_STREAM_INSERT(signed char const*)
QUILL_STREAM_INSERT(unsigned char const*)
QUILL_STREAM_INSERT(void const*)
#undef QUILL_STREAM_INSERT

std::ostream& insert(std::ostream& os, std::nullptr_t) {
    return os << "nullptr";
}
std::ostream& insert_chars(std::ostream& os, char const* s, std::size_t n) {
    // The length decides where the text ends, so s needs no terminator and embedded zero
    // characters are written too. All n characters must be readable.
    return os << std::string_view(s, n);
}

namespace {
template <class T>
void exact(std::ostream& os, T value) {
    // max_digits10 is enough digits to tell any two values of T apart: nine for an IEEE float, so
    // 0.1f prints as 0.100000001 by default. The call returns the old precision, which is put back
    // below.
    std::streamsize const precision = os.precision(std::numeric_limits<T>::max_digits10);
    os << value;
    os.precision(precision);
}
} // namespace

// T is deduced from each overload's parameter, so a float gets a float's digit count, not a
// double's.
void insert_exact(std::ostream& os, float v) {
    exact(os, v);
}
void insert_exact(std::ostream& os, double v) {
    exact(os, v);
}
void insert_exact(std::ostream& os, long double v) {
    exact(os, v);
}

} // namespace ut_detail
} // namespace unit_test
} // namespace quill
