#include <quill/system/system_error.hpp>

namespace quill::system {

system_error::system_error(int ev, error_category const& category, char const* what_arg)
    : std::runtime_error(what_arg), code_(ev, category) {}

system_error::system_error(std::string const& what_arg, error_code ec)
    : std::runtime_error(what_arg), code_(ec) {}

char const* system_error::what() const noexcept {
    if (!what_text_.empty())
        return what_text_.c_str();
    try {
        what_text_ = std::runtime_error::what();
        if (!what_text_.empty())
            what_text_ += ": ";
        what_text_ += code_.message();
        return what_text_.c_str();
    } catch (...) {
        what_text_.clear(); // a half-built text must not be returned later
        return std::runtime_error::what();
    }
}

} // namespace quill::system
