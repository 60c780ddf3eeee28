// The exception that carries an error code; its text is composed on first use.
#ifndef QUILL_SYSTEM_SYSTEM_ERROR_HPP
#define QUILL_SYSTEM_SYSTEM_ERROR_HPP

#include <quill/detail/config.hpp>
#include <quill/system/error_code.hpp>

#include <stdexcept>
#include <string>

namespace quill::system {

class QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL system_error : public std::runtime_error {
public:
    system_error(int ev, error_category const& category, char const* what_arg);
    system_error(std::string const& what_arg, error_code ec);

    error_code const& code() const noexcept { return m_code; }
    char const* what() const noexcept override;

private:
    error_code m_code;
    mutable std::string m_what_text;
};

} // namespace quill::system

#endif
