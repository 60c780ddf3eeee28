// The filesystem library: paths, their conversion, errors, name checks, file
// status, operations and directory iteration.
#ifndef QUILL_FILESYSTEM_HPP
#define QUILL_FILESYSTEM_HPP

#include <quill/filesystem/codecvt_error_category.hpp>
#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/exception.hpp>
#include <quill/filesystem/file_status.hpp>
#include <quill/filesystem/operations.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/filesystem/path_traits.hpp>
#include <quill/filesystem/portability.hpp>
#include <quill/system/error_code.hpp>
#include <quill/system/system_error.hpp>

#endif
