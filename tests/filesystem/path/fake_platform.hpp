// A platform whose text services can be scripted; whatever is not scripted
// goes to the platform that was installed before it.
#ifndef QUILL_TESTS_FILESYSTEM_FAKE_PLATFORM_HPP
#define QUILL_TESTS_FILESYSTEM_FAKE_PLATFORM_HPP

#include "filesystem/platform/platform.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fs_test {

namespace fsd = quill::filesystem::detail;

// Each service checks its script first and otherwise forwards to next_. The fields may be changed
// while the fake is installed and take effect at the next call.
class fake_platform : public fsd::platform {
public:
    // Remembers the platform current at this moment, so a fake must be built before it is
    // installed. One built while another fake is installed delegates to that one.
    fake_platform() : next_(fsd::current_platform()) {}

    // Scripts. An unset optional delegates.
    std::optional<bool> ansi;
    // Makes both conversions return 0 without asking the next platform.
    bool fail_conversions = false;
    // nullopt: the message lookup fails.
    std::optional<std::string> message_text;
    // While this is false, message_text is ignored and lookups are forwarded without being
    // recorded.
    bool script_messages = false;

    // What the shared code asked for.
    mutable std::vector<fsd::code_page> code_pages_seen;
    // Mutable because the overridden functions are const.
    mutable std::vector<fsd::error_number> messages_asked;

    bool file_apis_are_ansi() const noexcept override {
        // A scripted false counts as a script: the optional is tested for presence first, then for
        // its value.
        return ansi ? *ansi : next_.file_apis_are_ansi();
    }

    std::size_t multi_byte_to_wide(fsd::code_page cp, char const* from, std::size_t size,
                                   wchar_t* to, std::size_t room) const noexcept override {
        // Recorded before the failure script is checked, so failed conversions are listed too.
        code_pages_seen.push_back(cp);
        if (fail_conversions)
            return 0;
        return next_.multi_byte_to_wide(cp, from, size, to, room);
    }

    std::size_t wide_to_multi_byte(fsd::code_page cp, wchar_t const* from, std::size_t size,
                                   char* to, std::size_t room) const noexcept override {
        code_pages_seen.push_back(cp);
        if (fail_conversions)
            return 0;
        return next_.wide_to_multi_byte(cp, from, size, to, room);
    }

    fsd::call_result system_message(fsd::error_number ev, std::string& text) const override {
        if (!script_messages)
            return next_.system_message(ev, text);
        messages_asked.push_back(ev);
        if (!message_text)
            return fsd::call_result::failure(317); // ERROR_MR_MID_NOT_FOUND
        // Appends to the caller's text; after a failed lookup that text is unchanged.
        text += *message_text;
        return fsd::call_result::success();
    }

    std::size_t system_message(fsd::error_number ev, char* buffer,
                               std::size_t size) const noexcept override {
        if (!script_messages)
            return next_.system_message(ev, buffer, size);
        messages_asked.push_back(ev);
        // With size 0 there is no room for a terminator, and size - 1 below would wrap around.
        if (!message_text || size == 0)
            return 0;
        // Like the system: at most size - 1 characters and a terminator.
        std::size_t const n = message_text->size() < size ? message_text->size() : size - 1;
        std::memcpy(buffer, message_text->data(), n);
        buffer[n] = '\0';
        // The count leaves out the terminator: 19 characters into a buffer of 5 give 4.
        return n;
    }

private:
    // Only a reference, so the earlier platform must outlive the fake.
    fsd::platform const& next_;
};

// Installs a platform for the scope.
class platform_scope {
public:
    // Keeps the pointer it displaced for the destructor, so scopes must end in reverse order of
    // their construction, and p must outlive the scope.
    explicit platform_scope(fsd::platform const& p) : previous_(fsd::replace_platform(&p)) {}
    ~platform_scope() { fsd::replace_platform(previous_); }
    platform_scope(platform_scope const&) = delete;
    platform_scope& operator=(platform_scope const&) = delete;

private:
    fsd::platform const* previous_;
};

} // namespace fs_test

#endif
