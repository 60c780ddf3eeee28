// The words for a child's end, the same on every platform: a signal by its
// name where this platform has one, an exception code in the eight
// hexadecimal digits Windows prints it with, named when it is a usual one.
#include "test/isolation/child_process.hpp"

#include <csignal>

namespace quill::unit_test::isolation {

namespace {

// Compares with the platform's own macros because signal numbers differ between systems. The first
// six are standard C; the others are guarded since a platform may lack them. Null means no name is
// known, and describe then prints the number.
char const* signal_name(std::uint32_t signo) noexcept {
    struct named {
        int signo;
        char const* name;
    };
    static constexpr named names[] = {
        {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGFPE, "SIGFPE"},
        {SIGILL, "SIGILL"},   {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
#ifdef SIGBUS
        {SIGBUS, "SIGBUS"},
#endif
#ifdef SIGKILL
        {SIGKILL, "SIGKILL"},
#endif
#ifdef SIGHUP
        {SIGHUP, "SIGHUP"},
#endif
#ifdef SIGTRAP
        {SIGTRAP, "SIGTRAP"},
#endif
#ifdef SIGPIPE
        {SIGPIPE, "SIGPIPE"},
#endif
#ifdef SIGALRM
        {SIGALRM, "SIGALRM"},
#endif
#ifdef SIGUSR1
        {SIGUSR1, "SIGUSR1"},
#endif
#ifdef SIGUSR2
        {SIGUSR2, "SIGUSR2"},
#endif
#ifdef SIGSYS
        {SIGSYS, "SIGSYS"},
#endif
    };
    for (named const& n : names)
        if (static_cast<std::uint32_t>(n.signo) == signo)
            return n.name;
    return nullptr;
}

// Null for a code not listed here; describe then leaves out the parentheses.
char const* exception_name(std::uint32_t code) noexcept {
    switch (code) {
    case 0xC0000005u:
        return "access violation";
    case 0xC00000FDu:
        return "stack overflow";
    case 0xC0000374u:
        return "heap corruption";
    case 0xC0000409u:
        return "stack buffer overrun";
    case 0xC000013Au:
        return "control-C exit";
    case 0xC0000094u:
        return "integer division by zero";
    case 0xC000001Du:
        return "illegal instruction";
    case 0x80000003u:
        return "breakpoint";
    default:
        return nullptr;
    }
}

std::string hex8(std::uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    // Fills from the right, lowest four bits first: for 0xC0000005 the '5' goes to index 9 and the
    // 'C' to index 2. Eight rounds keep the leading zeros, and the "0x" is untouched.
    for (int i = 0; i < 8; ++i, value >>= 4)
        text[static_cast<std::size_t>(9 - i)] = digits[value & 0xF];
    return text;
}

} // namespace

// The isolated runner puts these words after "the isolated process" and adds "was" when they begin
// with "killed ", so a change to that beginning must be made there too.
std::string describe(exit_status status) {
    switch (status.kind) {
    case exit_status::signalled: {
        char const* const name = signal_name(status.value);
        return name ? std::string("killed by signal ") + name
                    : "killed by signal " + std::to_string(status.value);
    }
    case exit_status::exception: {
        std::string text = "ended by exception code " + hex8(status.value);
        if (char const* const name = exception_name(status.value))
            text = text + " (" + name + ")";
        return text;
    }
    // A plain exit leaves the switch for the return below, which also gives a kind outside the
    // enumeration some text.
    case exit_status::exited:
        break;
    }
    return "exited with code " + std::to_string(status.value);
}

} // namespace quill::unit_test::isolation
