/*
 * Supplies the fallback answers of the platform interface and the switch that decides which
 * implementation is in use. Fallbacks that return a call_result fail with not_supported and, where
 * the caller passes a handle, length or attribute value by reference, first give it a neutral
 * value. The switch is one atomic pointer in which null stands for the native platform.
 * current_platform() reads it on each call and replace_platform() swaps it, so a replacement takes
 * effect at the next lookup, while a reference obtained earlier still names the old object.
 */
#include "filesystem/platform/platform.hpp"

#include <atomic>

namespace quill::filesystem::detail {

namespace {

constexpr call_result unsupported() noexcept {
    return call_result::failure(errors::not_supported);
}

// Not owned: whoever installs a platform keeps it alive until it is replaced and no call is still
// using it.
std::atomic<platform const*> installed{nullptr};

} // namespace

// Out of line, so that under the Itanium C++ ABI this is the key function and the vtable is
// emitted in this translation unit.
platform::~platform() = default;

bool platform::file_apis_are_ansi() const noexcept {
    return true;
}

// Zero is the interface's failure value for conversions; the output buffer is not written.
std::size_t platform::multi_byte_to_wide(code_page, char const*, std::size_t, wchar_t*,
                                         std::size_t) const noexcept {
    return 0;
}

std::size_t platform::wide_to_multi_byte(code_page, wchar_t const*, std::size_t, char*,
                                         std::size_t) const noexcept {
    return 0;
}

call_result platform::system_message(error_number, std::string&) const {
    return unsupported();
}

std::size_t platform::system_message(error_number, char*, std::size_t) const noexcept {
    return 0;
}

call_result platform::get_file_attributes(wchar_t const*,
                                          std::uint32_t& attributes) const noexcept {
    // The value Windows itself returns on failure, so a caller that looks only at the attributes
    // also sees an invalid entry.
    attributes = file_flags::invalid_attributes;
    return unsupported();
}

call_result platform::get_file_attributes_ex(wchar_t const*, file_attribute_data&) const noexcept {
    return unsupported();
}

call_result platform::set_file_attributes(wchar_t const*, std::uint32_t) const noexcept {
    return unsupported();
}

call_result platform::create_file(wchar_t const*, std::uint32_t, std::uint32_t, std::uint32_t,
                                  std::uint32_t, native_handle& handle) const noexcept {
    // Null means no handle, so close_handle() may be given the result even after this failure.
    handle = nullptr;
    return unsupported();
}

void platform::close_handle(native_handle) const noexcept {}

call_result platform::get_file_information(native_handle, file_information&) const noexcept {
    return unsupported();
}

call_result platform::get_reparse_point(native_handle, void*, std::size_t,
                                        std::size_t& returned) const noexcept {
    returned = 0;
    return unsupported();
}

call_result platform::get_file_time(native_handle, std::uint64_t*, std::uint64_t*,
                                    std::uint64_t*) const noexcept {
    return unsupported();
}

call_result platform::set_file_time(native_handle, std::uint64_t const*, std::uint64_t const*,
                                    std::uint64_t const*) const noexcept {
    return unsupported();
}

call_result platform::set_file_pointer(native_handle, std::int64_t) const noexcept {
    return unsupported();
}

call_result platform::set_end_of_file(native_handle) const noexcept {
    return unsupported();
}

call_result platform::find_first_file(wchar_t const*, find_data&,
                                      native_handle& handle) const noexcept {
    handle = nullptr;
    return unsupported();
}

call_result platform::find_next_file(native_handle, find_data&) const noexcept {
    return unsupported();
}

void platform::find_close(native_handle) const noexcept {}

call_result platform::copy_file(wchar_t const*, wchar_t const*, bool) const noexcept {
    return unsupported();
}

call_result platform::create_directory(wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::create_directory_ex(wchar_t const*, wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::move_file_ex(wchar_t const*, wchar_t const*, std::uint32_t) const noexcept {
    return unsupported();
}

call_result platform::delete_file(wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::remove_directory(wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::create_hard_link(wchar_t const*, wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::create_symbolic_link(wchar_t const*, wchar_t const*,
                                           std::uint32_t) const noexcept {
    return unsupported();
}

call_result platform::get_current_directory(wchar_t*, std::size_t,
                                            std::size_t& length) const noexcept {
    length = 0;
    return unsupported();
}

call_result platform::set_current_directory(wchar_t const*) const noexcept {
    return unsupported();
}

call_result platform::get_full_path_name(wchar_t const*, wchar_t*, std::size_t,
                                         std::size_t& length) const noexcept {
    length = 0;
    return unsupported();
}

call_result platform::get_windows_directory(wchar_t*, std::size_t,
                                            std::size_t& length) const noexcept {
    length = 0;
    return unsupported();
}

call_result platform::get_environment_variable(wchar_t const*, wchar_t*, std::size_t,
                                               std::size_t& length) const noexcept {
    length = 0;
    return unsupported();
}

call_result platform::get_disk_free_space(wchar_t const*, disk_space&) const noexcept {
    return unsupported();
}

// Failing NTSTATUS values are negative as signed numbers: 0xC00000BB becomes -1073741637. The
// buffer is left unfilled, so its content must not be used as random data.
std::int32_t platform::random_bytes(void*, std::size_t) const noexcept {
    // STATUS_NOT_SUPPORTED
    return static_cast<std::int32_t>(0xC00000BBu);
}

platform const& current_platform() noexcept {
    // The acquire load pairs with the release half of the exchange in replace_platform(): a thread
    // that sees the new pointer also sees the constructed object behind it.
    platform const* p = installed.load(std::memory_order_acquire);
    return p ? *p : native_platform();
}

// The result is never null, so it can be handed back to restore the earlier state. With nothing
// installed, replace_platform(&fake) returns the native platform; passing that result back returns
// &fake and stores the native address, which current_platform() answers just as it does null.
platform const* replace_platform(platform const* replacement) noexcept {
    platform const* previous = installed.exchange(replacement, std::memory_order_acq_rel);
    return previous ? previous : &native_platform();
}

} // namespace quill::filesystem::detail
