#include <quill/filesystem/codecvt_error_category.hpp>

namespace quill::filesystem {

namespace {

// Identifier 0: compared by address.
class codecvt_error_cat final : public system::error_category {
public:
    char const* name() const noexcept override { return "codecvt"; }

    std::string message(int ev) const override {
        switch (ev) {
        case 0:
            return "ok";
        case 1:
            return "partial";
        case 2:
            return "error";
        case 3:
            return "noconv";
        default:
            return "unknown error";
        }
    }
};

} // namespace

system::error_category const& codecvt_error_category() noexcept {
    // Never destroyed: error codes may name it during static destruction.
    static codecvt_error_cat const* const category = new codecvt_error_cat;
    return *category;
}

} // namespace quill::filesystem
