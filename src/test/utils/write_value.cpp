// The standard insertions behind write_value, compiled once here instead of
// in every test source.
#include <quill/test/utils/write_value.hpp>

#include <limits>
#include <ostream>
#include <string_view>

namespace quill {
namespace unit_test {
namespace ut_detail {

std::ostream& insert(std::ostream& os, bool v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, char v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, signed char v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned char v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, short v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned short v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, int v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, long v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned long v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, long long v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned long long v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, float v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, double v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, long double v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, char const* v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, signed char const* v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, unsigned char const* v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, void const* v) {
    return os << v;
}
std::ostream& insert(std::ostream& os, std::nullptr_t) {
    return os << "nullptr";
}
std::ostream& insert_chars(std::ostream& os, char const* s, std::size_t n) {
    return os << std::string_view(s, n);
}

namespace {
template <class T>
void exact(std::ostream& os, T value) {
    std::streamsize const precision = os.precision(std::numeric_limits<T>::max_digits10);
    os << value;
    os.precision(precision);
}
} // namespace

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
