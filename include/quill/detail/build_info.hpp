// The build-information strings that the log, the report and the help output
// print. They describe the build of the library that includes this header, so
// only library sources include it.
#ifndef QUILL_DETAIL_BUILD_INFO_HPP
#define QUILL_DETAIL_BUILD_INFO_HPP

#include <quill/version.hpp>

#include <cstddef> // defines the standard library's version macros

#if defined(_WIN32)
#define QUILL_PLATFORM_NAME "Win32"
#elif defined(__linux__)
#define QUILL_PLATFORM_NAME "linux"
#else
#error "Quill builds for 64-bit Windows and for Linux"
#endif

#if defined(__clang__)
#define QUILL_COMPILER_NAME "Clang version " __clang_version__
#elif defined(__GNUC__)
#define QUILL_COMPILER_NAME "GNU C++ version " __VERSION__
#else
#define QUILL_COMPILER_NAME "Unknown ISO C++ compiler"
#endif

#if defined(__GLIBCXX__)
#define QUILL_STDLIB_NAME "GNU libstdc++ version " QUILL_DETAIL_STRINGIZE(__GLIBCXX__)
#elif defined(_LIBCPP_VERSION)
#define QUILL_STDLIB_NAME "libc++ version " QUILL_DETAIL_STRINGIZE(_LIBCPP_VERSION)
#else
#define QUILL_STDLIB_NAME "Unknown ISO standard library"
#endif

#endif
