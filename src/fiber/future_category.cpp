/*
 * Supplies the error category for future errors: one shared object that turns the future_errc
 * values into text and decides which codes and conditions match.
 */
#include <quill/fiber/future_category.hpp>

#include <string>

namespace quill::fibers {

namespace {

class future_error_category final : public std::error_category {
public:
    char const* name() const noexcept override { return "fiber-future"; }

    std::error_condition default_error_condition(int value) const noexcept override {
        if (value >= 1 && value <= 4)
            return {value, future_category()};
        return {value, *this};
    }

    bool equivalent(std::error_code const& code, int condition) const noexcept override {
        // Categories are told apart by address, so value 3 from another category is never
        // equivalent to condition 3 here.
        return &code.category() == this &&
               default_error_condition(code.value()).value() == condition;
    }

    bool equivalent(int value, std::error_condition const& condition) const noexcept override {
        // Compares category as well as value: 2 matches condition 2 of this category, but not 2 of
        // the generic one.
        return default_error_condition(value) == condition;
    }

    std::string message(int value) const override {
        switch (static_cast<future_errc>(value)) {
        case future_errc::broken_promise:
            return "The associated promise has been destructed prior to the associated state "
                   "becoming ready.";
        case future_errc::future_already_retrieved:
            return "The future has already been retrieved from the promise or packaged_task.";
        case future_errc::promise_already_satisfied:
            return "The state of the promise has already been set.";
        case future_errc::no_state:
            return "Operation not permitted on an object without an associated state.";
        }
        return "unspecified future_errc value\n";
    }
};

} // namespace

std::error_category const& future_category() noexcept {
    // Initialised once, on the first call, even when threads race to it; the comparisons above
    // rely on the category having a single address.
    static future_error_category const category;
    return category;
}

} // namespace quill::fibers
