// The exception that carries an error code; its text is composed on first use.
#ifndef QUILL_SYSTEM_SYSTEM_ERROR_HPP
#define QUILL_SYSTEM_SYSTEM_ERROR_HPP

#include <quill/detail/config.hpp>
#include <quill/system/error_code.hpp>

#include <stdexcept>
#include <string>

namespace quill::system {

// An exception with an error_code; what() adds the code's message to the text.
class QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL system_error : public std::runtime_error {
public:
    // The error as a value and category, or as a code, with a text of the context.
    system_error(int ev, error_category const& category, char const* what_arg);
    system_error(std::string const& what_arg, error_code ec);

    error_code const& code() const noexcept { return m_code; } // the error carried
    // "<text>: <message>" (the message alone for an empty text), composed on first use.
    char const* what() const noexcept override;

private:
    error_code m_code;
    mutable std::string m_what_text;
};

} // namespace quill::system

#endif
