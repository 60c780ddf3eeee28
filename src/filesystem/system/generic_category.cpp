// The generic category: the run-time library's error numbers and texts.
#include <quill/system/error_code.hpp>

#include <cstring>
#include <string>

namespace quill::system {

namespace {

// Both message overloads take the text from std::strerror and fall back to "Unknown error" if it
// returns null.
class generic_error_category final : public error_category {
public:
    constexpr generic_error_category() noexcept : error_category(detail::generic_category_id) {}

    char const* name() const noexcept override { return "generic"; }

    std::string message(int ev) const override {
        char const* const text = std::strerror(ev);
        return text ? text : "Unknown error";
    }

    // Callers must read the returned pointer, not buffer, because the fallback text is a literal
    // that is never copied into buffer.
    char const* message(int ev, char* buffer, std::size_t len) const noexcept override {
        if (len == 0)
            return buffer;
        if (len == 1) {
            buffer[0] = '\0';
            return buffer;
        }
        char const* const text = std::strerror(ev);
        if (!text)
            return "Unknown error";
        // One place is kept for the terminator: with len 8, a 17-character text is cut to 7.
        std::size_t const n = std::min(std::strlen(text), len - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        return buffer;
    }
};

// Constant initialization makes the category usable from the initializers of other static objects.
constinit generic_error_category const generic_instance;

} // namespace

error_category const& generic_category() noexcept {
    return generic_instance;
}

} // namespace quill::system
