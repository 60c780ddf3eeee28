/*
 * Claims a path by creating an empty file there, leaving an existing one untouched.
 */
#include "test/output/new_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quill::unit_test::output {

new_file create_new_file(std::string const& path) noexcept {
    // O_EXCL checks and creates in one step, so of several racing callers one wins.
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? new_file::exists : new_file::failed;
    ::close(fd);
    return new_file::created;
}

} // namespace quill::unit_test::output
