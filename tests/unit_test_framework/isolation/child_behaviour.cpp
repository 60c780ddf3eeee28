// The child side: before main, ISOLATION_CHILD_DO says what to do, and the
// process ends right after without running the module.
//
//   bytes N      N bytes of payload() on the channel
//   exit N       exit(N)
//   abort        abort()
//   fault        a write into the first page of memory
//   sleep        one byte on the channel, then sleep until killed
//   print        lines on stdout and stderr, the offsets after each on the channel
//   environment  the values of a few variables
//   arguments    the arguments, one a line
//   grandchild   starts a lingering child of its own and ends while it lingers
//   linger       one byte on the channel, then wait while the hold file is there
#include "child_behaviour.hpp"

#include "test/isolation/child_process.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace isolation_test {

namespace {

using namespace quill::unit_test::isolation;

std::vector<std::string> arguments;

void quit(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

struct channel_sender {
    channel_writer writer = channel_writer::from_environment(channel_variable);
    void operator()(std::string const& text) const {
        if (!writer.write(text.data(), text.size()))
            quit(90);
    }
};

void linger() {
    char const* const path = std::getenv(hold_variable);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (path != nullptr && std::chrono::steady_clock::now() < deadline) {
        // Looked at, never opened: an open file could not be removed on Windows.
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void print_offset(channel_sender const& send, std::uint64_t offset) {
    send(std::to_string(offset) + " ");
}

void act(std::string const& action) {
    channel_sender const send;
    std::string const verb = action.substr(0, action.find(' '));
    std::string const argument = action.size() > verb.size() ? action.substr(verb.size() + 1) : "";
    if (verb == "bytes") {
        send(payload(std::stoul(argument)));
    } else if (verb == "exit") {
        std::fflush(nullptr);
        std::exit(std::stoi(argument));
    } else if (verb == "abort") {
        std::abort();
    } else if (verb == "fault") {
#if defined(_WIN32)
        // No debugger nor dialog for the unhandled exception.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
        // An address in the never mapped first page, not null: the
        // undefined behaviour sanitizer would end the child first.
        std::uintptr_t volatile nowhere = 16;
        *reinterpret_cast<int volatile*>(nowhere) = 1;
    } else if (verb == "sleep") {
        send("r");
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (verb == "print") {
        std::fputs(first_output, stdout);
        std::fflush(stdout);
        print_offset(send, standard_output_offset());
        std::fputs(error_output, stderr);
        std::fflush(stderr);
        print_offset(send, standard_error_offset());
        std::fputs(second_output, stdout);
        std::fflush(stdout);
        print_offset(send, standard_output_offset());
    } else if (verb == "environment") {
        for (char const* name : {"ISOLATION_SET", "ISOLATION_REMOVED", "ISOLATION_INHERITED",
                                 "ISOLATION_NEVER_THERE"}) {
            char const* const value = std::getenv(name);
            send(std::string(name) + (value ? std::string("=") + value : " unset") + "\n");
        }
    } else if (verb == "arguments") {
        for (std::string const& a : arguments)
            send(a + "\n");
    } else if (verb == "grandchild") {
#if !defined(_WIN32)
        int const flags = ::fcntl(3, F_GETFD);
        send(flags >= 0 && (flags & FD_CLOEXEC) ? "channel kept from children\n"
                                                : "channel left to children\n");
#else
        send("channel kept from children\n");
#endif
        // Left running when this process ends: its own channel and streams
        // must be all it holds.
        auto* out = new capture_file;
        auto* err = new capture_file;
        auto* child = new child_process({{action_variable, std::string("linger")}}, *out, *err,
                                        channel_variable);
        char up = 0;
        if (child->read_channel(&up, 1) != 1)
            quit(91);
        send("grandchild up\n");
    } else if (verb == "linger") {
        send("u");
        linger();
    } else {
        quit(92);
    }
}

void run_child() {
    char const* const action = std::getenv(action_variable);
    if (action == nullptr)
        return;
#if defined(_WIN32)
    // The bytes as written, as the POSIX side gets them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        act(action);
    } catch (...) {
        quit(93);
    }
    quit(0);
}

#if defined(_WIN32)
// The run-time parsed the command line before the constructors run.
int const child_ran = [] {
    arguments.assign(__argv, __argv + __argc);
    run_child();
    return 0;
}();
#else
// glibc hands the constructors of the executable main's arguments.
[[gnu::constructor]] void start(int argc, char** argv, char**) {
    arguments.assign(argv, argv + argc);
    run_child();
}
#endif

} // namespace

std::string payload(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

std::vector<std::string> raw_arguments() {
    return arguments;
}

} // namespace isolation_test
