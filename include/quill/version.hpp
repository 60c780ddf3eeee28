// Quill version. The build reads the three numbers below; keep their form.
#ifndef QUILL_VERSION_HPP
#define QUILL_VERSION_HPP

// The release: major, minor and patch number.
#define QUILL_VERSION_MAJOR 0
#define QUILL_VERSION_MINOR 1
#define QUILL_VERSION_PATCH 0

// One number that compares in release order: major * 100000 + minor * 100 + patch.
#define QUILL_VERSION                                                                              \
    (QUILL_VERSION_MAJOR * 100000 + QUILL_VERSION_MINOR * 100 + QUILL_VERSION_PATCH)

#define QUILL_DETAIL_STRINGIZE_IMPL(x) #x
#define QUILL_DETAIL_STRINGIZE(x) QUILL_DETAIL_STRINGIZE_IMPL(x)

// "0.1.0"
#define QUILL_VERSION_STRING                                                                       \
    QUILL_DETAIL_STRINGIZE(QUILL_VERSION_MAJOR)                                                    \
    "." QUILL_DETAIL_STRINGIZE(QUILL_VERSION_MINOR) "." QUILL_DETAIL_STRINGIZE(QUILL_VERSION_PATCH)

#endif
