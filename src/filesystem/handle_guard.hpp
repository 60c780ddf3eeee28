// Platform handles that close themselves, and the open that the queries share.
#ifndef QUILL_SRC_FILESYSTEM_HANDLE_GUARD_HPP
#define QUILL_SRC_FILESYSTEM_HANDLE_GUARD_HPP

#include "filesystem/platform/platform.hpp"

#include <quill/filesystem/path.hpp>

namespace quill::filesystem::detail {

// Closes a platform handle on every way out of a scope.
class handle_guard {
public:
    handle_guard() = default;
    handle_guard(handle_guard const&) = delete;
    handle_guard& operator=(handle_guard const&) = delete;
    ~handle_guard() {
        if (m_handle)
            os().close_handle(m_handle);
    }

    native_handle m_handle = nullptr;
};

// Opens a file or a directory for reading its information, following links.
inline call_result open_for_query(path const& p, handle_guard& guard) noexcept {
    return os().create_file(p.c_str(), 0, file_flags::share_all, file_flags::open_existing,
                            file_flags::backup_semantics, guard.m_handle);
}

} // namespace quill::filesystem::detail

#endif
