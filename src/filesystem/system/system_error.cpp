/*
 * Joins the caller's text and the error code's message into one what() text, as "text: message".
 * The text is built at the first what() call and kept in m_what_text.
 */
#include <quill/system/system_error.hpp>

namespace quill::system {

system_error::system_error(int ev, error_category const& category, char const* what_arg)
    : std::runtime_error(what_arg), m_code(ev, category) {}

system_error::system_error(std::string const& what_arg, error_code ec)
    : std::runtime_error(what_arg), m_code(ec) {}

char const* system_error::what() const noexcept {
    if (!m_what_text.empty())
        return m_what_text.c_str();
    // what() is noexcept, so a failed allocation must end here; the base class text then serves
    // instead.
    try {
        m_what_text = std::runtime_error::what();
        if (!m_what_text.empty())
            m_what_text += ": ";
        m_what_text += m_code.message();
        return m_what_text.c_str();
    } catch (...) {
        m_what_text.clear(); // a half-built text must not be returned later
        return std::runtime_error::what();
    }
}

} // namespace quill::system
