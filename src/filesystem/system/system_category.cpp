// The system category: Windows error numbers, their texts and their generic
// conditions.
#include <quill/system/error_code.hpp>

#include "filesystem/platform/platform.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace quill::system {

namespace {

using std::errc;

// One row of the table below. Several Windows numbers may share a generic condition, but each
// number should stand once, since the search stops at the first match.
struct mapping {
    int windows;
    errc generic;
};

// Windows error numbers and the generic condition each belongs to.
constexpr mapping generic_conditions[] = {
    {1, errc::function_not_supported},
    {2, errc::no_such_file_or_directory},
    {3, errc::no_such_file_or_directory},
    {4, errc::too_many_files_open},
    {5, errc::permission_denied},
    {6, errc::invalid_argument},
    {8, errc::not_enough_memory},
    {12, errc::permission_denied},
    {14, errc::not_enough_memory},
    {15, errc::no_such_device},
    {16, errc::permission_denied},
    {17, errc::cross_device_link},
    {19, errc::permission_denied},
    {20, errc::no_such_device},
    {21, errc::resource_unavailable_try_again},
    {25, errc::io_error},
    {29, errc::io_error},
    {30, errc::io_error},
    {32, errc::permission_denied},
    {33, errc::no_lock_available},
    {39, errc::no_space_on_device},
    {55, errc::no_such_device},
    {80, errc::file_exists},
    {82, errc::permission_denied},
    {110, errc::io_error},
    {111, errc::filename_too_long},
    {112, errc::no_space_on_device},
    {123, errc::invalid_argument},
    {131, errc::invalid_argument},
    {142, errc::device_or_resource_busy},
    {145, errc::directory_not_empty},
    {170, errc::device_or_resource_busy},
    {183, errc::file_exists},
    {212, errc::no_lock_available},
    {267, errc::invalid_argument},
    {995, errc::operation_canceled},
    {998, errc::permission_denied},
    {1011, errc::io_error},
    {1012, errc::io_error},
    {1013, errc::io_error},
    {1236, errc::connection_aborted},
    {1237, errc::resource_unavailable_try_again},
    {2401, errc::device_or_resource_busy},
    {2404, errc::device_or_resource_busy},
    {10004, errc::interrupted},
    {10009, errc::bad_file_descriptor},
    {10013, errc::permission_denied},
    {10014, errc::bad_address},
    {10022, errc::invalid_argument},
    {10024, errc::too_many_files_open},
    {10035, errc::operation_would_block},
    {10036, errc::operation_in_progress},
    {10037, errc::connection_already_in_progress},
    {10038, errc::not_a_socket},
    {10039, errc::destination_address_required},
    {10040, errc::message_size},
    {10041, errc::wrong_protocol_type},
    {10042, errc::no_protocol_option},
    {10043, errc::protocol_not_supported},
    {10045, errc::operation_not_supported},
    {10047, errc::address_family_not_supported},
    {10048, errc::address_in_use},
    {10049, errc::address_not_available},
    {10050, errc::network_down},
    {10051, errc::network_unreachable},
    {10052, errc::network_reset},
    {10053, errc::connection_aborted},
    {10054, errc::connection_reset},
    {10055, errc::no_buffer_space},
    {10056, errc::already_connected},
    {10057, errc::not_connected},
    {10060, errc::timed_out},
    {10061, errc::connection_refused},
    {10063, errc::filename_too_long},
    {10065, errc::host_unreachable},
};

// Trailing line ends, then one full stop; returns the new length.
std::size_t trimmed_length(char const* text, std::size_t n) noexcept {
    // Line ends go first because they follow the full stop. "File not found.\r\n" shrinks from 17
    // to 15 here and to 14 after the stop is dropped. The text itself is not changed, so the
    // caller must cut it at the returned length. An empty text gives 0.
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n'))
        --n;
    if (n > 0 && text[n - 1] == '.')
        --n;
    return n;
}

std::string unknown_error(int ev) {
    // With a 32-bit int the longest result has 15 characters before the number, 11 for the number,
    // the bracket and the terminator, 28 in all.
    char text[38];
    std::snprintf(text, sizeof text, "Unknown error (%d)", ev);
    return text;
}

class system_error_category final : public error_category {
public:
    constexpr system_error_category() noexcept : error_category(detail::system_category_id) {}

    char const* name() const noexcept override { return "system"; }

    // Unwraps an HRESULT if there is one, then looks the number up in the table. For example,
    // 0x80070005 passes the mask test, is reduced to 5 and becomes permission_denied. The cast to
    // unsigned is needed because such values are negative as int.
    error_condition default_error_condition(int ev) const noexcept override {
        int value = ev;
        // A Win32 error wrapped in an HRESULT (bits 29 and 30 ignored).
        if ((static_cast<unsigned>(ev) & 0x9FFF0000u) == 0x80070000u)
            value = ev & 0xFFFF;
        // Zero has no row in the table, so it is answered here; otherwise it would end up as a
        // condition of this category.
        if (value == 0)
            return error_condition(0, generic_category());
        for (mapping const& m : generic_conditions)
            if (m.windows == value)
                return error_condition(static_cast<int>(m.generic), generic_category());
        // A number without a row keeps this category and its full value ev, not the unwrapped one,
        // so no information is lost.
        return error_condition(ev, *this);
    }

    // Asks the current platform for the text and trims it in place. If the platform has none, the
    // number itself goes into the text, so the caller can still tell errors apart.
    std::string message(int ev) const override {
        std::string text;
        auto const& sys = filesystem::detail::current_platform();
        if (!sys.system_message(static_cast<filesystem::detail::error_number>(ev), text))
            return unknown_error(ev);
        text.resize(trimmed_length(text.data(), text.size()));
        return text;
    }

    // Writes into the caller's buffer instead of building a string, which suits a noexcept
    // function. The result is the same kind of text as from the other overload, cut to fit len.
    char const* message(int ev, char* buffer, std::size_t len) const noexcept override {
        // Without room for even a terminator nothing may be written; with room for one character
        // the only possible text is the empty one.
        if (len == 0)
            return buffer;
        if (len == 1) {
            buffer[0] = '\0';
            return buffer;
        }
        auto const& sys = filesystem::detail::current_platform();
        std::size_t n =
            sys.system_message(static_cast<filesystem::detail::error_number>(ev), buffer, len);
        // A count of 0 means that no text was produced. snprintf cuts the replacement to len and
        // terminates it.
        if (n == 0) {
            std::snprintf(buffer, len, "Unknown error (%d)", ev);
            return buffer;
        }
        // Keeps the terminator inside the buffer: with len 8, a count of 8 or more becomes 7.
        // Trimming can only lower the index further.
        if (n >= len)
            n = len - 1;
        buffer[trimmed_length(buffer, n)] = '\0';
        return buffer;
    }
};

// Constant initialization lets error codes be made during the start-up of other static objects,
// whatever the order.
constinit system_error_category const system_instance;

} // namespace

error_category const& system_category() noexcept {
    return system_instance;
}

} // namespace quill::system
