// The exception of filesystem operations: a system_error with up to two paths.
// Copies share one record of the paths and of the composed text.
#ifndef QUILL_FILESYSTEM_EXCEPTION_HPP
#define QUILL_FILESYSTEM_EXCEPTION_HPP

#include <quill/detail/config.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/system_error.hpp>

#include <string>

namespace quill::filesystem {

// A system_error with the paths the failing operation was given.
class QUILL_SYMBOL_VISIBLE QUILL_FILESYSTEM_DECL filesystem_error : public system::system_error {
public:
    // The text, the paths (none, one or two) and the error of the failed operation.
    filesystem_error(std::string const& what_arg, system::error_code ec);
    filesystem_error(std::string const& what_arg, path const& p1, system::error_code ec);
    filesystem_error(std::string const& what_arg, path const& p1, path const& p2,
                     system::error_code ec);
    // Copies share the record of the paths; they never throw.
    filesystem_error(filesystem_error const& other) noexcept;
    filesystem_error& operator=(filesystem_error const& other) noexcept;
    ~filesystem_error() override;

    // The first and second path, empty if not given.
    path const& path1() const noexcept;
    path const& path2() const noexcept;
    // The system_error text followed by the non-empty paths in quotes, composed once.
    char const* what() const noexcept override;

private:
    struct shared_record;

    static path const& get_empty_path();
    void attach(path const& p1, path const& p2) noexcept;
    void release() noexcept;

    shared_record* m_record = nullptr;
};

} // namespace quill::filesystem

#endif
