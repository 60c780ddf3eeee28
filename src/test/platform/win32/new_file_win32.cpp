/*
 * Creates an empty file and closes it at once, telling a path already taken from other failures.
 */
#include "test/output/new_file.hpp"

#include <windows.h>

namespace quill::unit_test::output {

new_file create_new_file(std::string const& path) noexcept {
    // CREATE_NEW checks and creates in one step, so of two processes racing for one path only one
    // succeeds.
    HANDLE const file =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD const error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? new_file::exists
                                                                           : new_file::failed;
    }
    ::CloseHandle(file);
    return new_file::created;
}

} // namespace quill::unit_test::output
