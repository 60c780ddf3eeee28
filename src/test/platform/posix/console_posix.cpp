// Terminals on POSIX systems: colour only a standard stream that is a
// terminal, with escape sequences written into the stream itself so that they
// stay in order with the text.
#include "test/platform/posix/ansi_console.hpp"

#include <unistd.h>

namespace quill::unit_test::console {

namespace {

class ansi_terminal final : public device {
public:
    bool attached(standard_stream which) noexcept override { return m_is_terminal[index(which)]; }

    bool get_attributes(standard_stream which, std::uint16_t& attributes) noexcept override {
        attributes = m_current[index(which)];
        return true;
    }

    void set_attributes(standard_stream which, std::ostream& os,
                        std::uint16_t attributes) noexcept override {
        char sequence[32];
        std::size_t const length = ansi_sequence(attributes, sequence);
        try {
            os.write(sequence, static_cast<std::streamsize>(length));
        } catch (...) {
            return;
        }
        m_current[index(which)] = attributes;
    }

private:
    static int index(standard_stream which) noexcept {
        return which == standard_stream::output ? 0 : 1;
    }

    bool m_is_terminal[2] = {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
    std::uint16_t m_current[2] = {terminal_default, terminal_default};
};

} // namespace

device& platform_device() noexcept {
    static ansi_terminal terminal;
    return terminal;
}

} // namespace quill::unit_test::console
