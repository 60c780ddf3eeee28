// The Windows console, driven by text attributes.
#include "test/utils/console.hpp"

#include <windows.h>

#include <cstdio>

namespace quill::unit_test::console {

namespace {

// The handle is fetched anew on each call, so a standard handle replaced during the run is
// noticed.
HANDLE handle_of(standard_stream which) noexcept {
    return GetStdHandle(which == standard_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

class win32_console final : public device {
public:
    bool attached(standard_stream which) noexcept override {
        HANDLE const h = handle_of(which);
        // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE on
        // failure. A handle redirected to a file passes here, but get_attributes then returns
        // false for it.
        return h != nullptr && h != INVALID_HANDLE_VALUE;
    }

    bool get_attributes(standard_stream which, std::uint16_t& attributes) noexcept override {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(handle_of(which), &info))
            return false;
        attributes = info.wAttributes;
        return true;
    }

    void set_attributes(standard_stream which, std::ostream& os,
                        std::uint16_t attributes) noexcept override {
        // What was written so far must reach the console in the old colours.
        try {
            os.flush();
        } catch (...) {
        }
        // The stream may hand its text to the C library's buffer, so that is emptied second,
        // before the colour changes.
        std::fflush(which == standard_stream::output ? stdout : stderr);
        SetConsoleTextAttribute(handle_of(which), attributes);
    }
};

} // namespace

device& platform_device() noexcept {
    static win32_console console;
    return console;
}

} // namespace quill::unit_test::console
