// The directory for temporary files and unique names from a model.
#include "filesystem/platform/platform.hpp"
#include "filesystem/report_error.hpp"

#include <quill/filesystem/operations.hpp>

namespace quill::filesystem::detail {

namespace {

// The value of an environment variable; empty when unset or empty.
path::string_type environment_value(wchar_t const* name) {
    std::size_t size = 0;
    (void)os().get_environment_variable(name, nullptr, 0, size);
    // The call without a buffer yields the size including the terminator: 5 for a value of 4
    // characters.
    if (size == 0)
        return {};
    path::string_type value(size, L'\0');
    std::size_t length = 0;
    // The second call yields the length without the terminator, so a value that fits stays below
    // size. One that grew between the calls does not fit and is treated as unset.
    if (!os().get_environment_variable(name, value.data(), size, length) || length >= size)
        return {};
    value.resize(length);
    return value;
}

} // namespace

path temp_directory_path(system::error_code* ec) {
    char const* const message = "quill::filesystem::temp_directory_path";
    if (ec)
        ec->clear();
    struct candidate {
        wchar_t const* variable;
        bool temp_below;
    };
    static constexpr candidate candidates[] = {
        {L"TMP", false}, {L"TEMP", false}, {L"LOCALAPPDATA", true}, {L"USERPROFILE", true}};
    for (candidate const& c : candidates) {
        path::string_type value = environment_value(c.variable);
        if (value.empty())
            continue;
        path dir(std::move(value));
        if (c.temp_below)
            dir /= L"Temp";
        system::error_code local;
        // A relative value (TMP=.) would change meaning with the current
        // directory: it is completed now, or passed over.
        if (!dir.is_absolute()) {
            dir = system_complete(dir, &local);
            if (local || !dir.is_absolute())
                continue;
        }
        if (status(dir, &local).type() == file_type::directory && !local)
            return dir;
    }
    std::size_t size = 0;
    call_result r = os().get_windows_directory(nullptr, 0, size);
    path::string_type windows;
    if (r && size > 0) {
        windows.assign(size, L'\0');
        std::size_t length = 0;
        r = os().get_windows_directory(windows.data(), size, length);
        if (r && length < size) {
            windows.resize(length);
            return path(std::move(windows)) / L"Temp";
        }
    }
    if (!r && r.error() != 0)
        report(r.error(), ec, message);
    else if (ec)
        ec->clear();
    return path();
}

namespace {

// A failing status of the random generator as a Windows error.
error_number random_error(std::int32_t status) noexcept {
    // Failures arrive as negative numbers but the labels are unsigned; the cast turns -1073741801
    // into 0xC0000017.
    switch (static_cast<std::uint32_t>(status)) {
    case 0xC0000017u: // STATUS_NO_MEMORY
        return 14;
    case 0xC000000Du: // STATUS_INVALID_PARAMETER
        return 87;
    case 0xC0000008u: // STATUS_INVALID_HANDLE
        return 6;
    default:
        return errors::not_supported;
    }
}

} // namespace

path unique_path(path const& model, system::error_code* ec) {
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    path::string_type s = model.native();
    unsigned char bytes[16] = {};
    std::size_t nibble = 32; // none left
    for (wchar_t& c : s) {
        if (c != L'%')
            continue;
        // Sixteen bytes serve 32 percent signs. Starting at 32 makes the first sign fetch them, so
        // a model without any needs no random data, and the 33rd sign fetches a new block instead
        // of repeating digits.
        if (nibble == 32) {
            // Failures are negative statuses; others are successes.
            if (std::int32_t const status = os().random_bytes(bytes, sizeof bytes); status < 0) {
                report(random_error(status), ec, "quill::filesystem::unique_path");
                return path();
            }
            nibble = 0;
        }
        unsigned const byte = bytes[nibble / 2];
        // The low half of each byte is used first: 0xA7 gives '7', then 'a'.
        c = hex[nibble % 2 == 0 ? (byte & 0xFu) : (byte >> 4)];
        ++nibble;
    }
    if (ec)
        ec->clear();
    return path(std::move(s));
}

} // namespace quill::filesystem::detail
