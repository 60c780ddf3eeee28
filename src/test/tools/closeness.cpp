// The arithmetic of the closeness checks, for each floating type.
#include <quill/test/tools/detail/checks.hpp>

#include <cmath>
#include <limits>

namespace quill::test_tools::tt_detail {

namespace {

// f1 / f2 without overflow or underflow.
template <class FPT>
FPT safe_division(FPT f1, FPT f2) {
    // With f2 below 1 the product cannot overflow, while the quotient could. A zero f2 with a
    // positive f1 also ends here and gives the maximum instead of infinity.
    if (f2 < 1 && f1 > f2 * std::numeric_limits<FPT>::max())
        return std::numeric_limits<FPT>::max();
    // 0 / 0 counts as 0, so two zero operands do not differ.
    if (f1 == 0 || (f2 > 1 && f1 < f2 * std::numeric_limits<FPT>::min()))
        return 0;
    return f1 / f2;
}

template <class FPT>
FPT strong_difference(FPT left, FPT right) {
    if (left == right) // also two equal infinities, whose difference is no number
        return 0;
    FPT const diff = std::fabs(left - right);
    FPT const to_right = safe_division(diff, std::fabs(right));
    FPT const to_left = safe_division(diff, std::fabs(left));
    return to_right < to_left ? to_left : to_right;
}

} // namespace

float relative_difference(float left, float right) noexcept {
    return strong_difference(left, right);
}
double relative_difference(double left, double right) noexcept {
    return strong_difference(left, right);
}
long double relative_difference(long double left, long double right) noexcept {
    return strong_difference(left, right);
}

} // namespace quill::test_tools::tt_detail
