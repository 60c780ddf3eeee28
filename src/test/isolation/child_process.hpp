// Child processes of the running test module, for isolated runs and death
// checks: this executable started again with the arguments it was started
// with and an amended environment, its standard input the null device, its
// standard output and error written into capture files, and a channel (a
// pipe) it writes records into. The parent reads the channel, then awaits
// or forces the child's end. The child side finds its channel by the
// environment variable the parent named.
//
// Everything that reaches the platform is in platform/posix and
// platform/win32; failures to start or read are std::system_error.
#ifndef QUILL_SRC_TEST_ISOLATION_CHILD_PROCESS_HPP
#define QUILL_SRC_TEST_ISOLATION_CHILD_PROCESS_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quill::unit_test::isolation {

// How a child ended.
struct exit_status {
    enum kind_t {
        exited,    // value: the exit code
        signalled, // POSIX; value: the signal number
        exception, // Windows; value: the exception code (an NTSTATUS)
    };
    kind_t kind = exited;
    std::uint32_t value = 0;
};

// "exited with code 3", "killed by signal SIGSEGV", "ended by exception code
// 0xC0000005 (access violation)".
std::string describe(exit_status status);

// A temporary file that a child writes as its standard output or error,
// gone when the last handle closes (also when the parent dies).
class capture_file {
public:
    capture_file();
    ~capture_file();
    capture_file(capture_file const&) = delete;
    capture_file& operator=(capture_file const&) = delete;

    // The bytes [from, to) written so far, to the end when `to` is past it.
    std::string read(std::uint64_t from, std::uint64_t to = UINT64_MAX) const;
    std::uint64_t size() const;

    struct native;
    native& handle() const noexcept { return *m_native; }

private:
    std::unique_ptr<native> m_native;
};

// One variable set (value) or removed (no value) in a child's environment.
struct environment_change {
    std::string name;
    std::optional<std::string> value;
};

class child_process {
public:
    // Starts this executable with this process's own arguments, the
    // environment changed as listed, the channel's writing end inherited and
    // named (as a number) in the variable `channel_variable`.
    child_process(std::vector<environment_change> const& changes, capture_file& out,
                  capture_file& err, char const* channel_variable);
    // Kills a child still running and waits for it.
    ~child_process();
    child_process(child_process const&) = delete;
    child_process& operator=(child_process const&) = delete;

    // Blocks until some bytes arrive; 0 once every writer has closed the
    // channel (the child ended, with every process it started).
    std::size_t read_channel(void* buffer, std::size_t size);
    // Blocks until the child ends; the same status on every later call.
    exit_status wait();
    // Ends the child at once; callable from any thread, also while another
    // one reads or waits, and after the end (then it does nothing).
    void kill() noexcept;

    struct native;

private:
    std::unique_ptr<native> m_native;
};

// ---- in the child -------------------------------------------------------------

// The writing end of the channel a parent handed over, found by the
// variable's value; kept from the child's own children.
class channel_writer {
public:
    // Invalid when the variable is absent or names no open channel.
    static channel_writer from_environment(char const* variable) noexcept;
    channel_writer() noexcept = default;

    bool valid() const noexcept { return m_handle != invalid; }
    // Writes every byte, retrying short and interrupted writes; false when
    // the channel is gone. Async-signal-safe.
    bool write(void const* data, std::size_t size) const noexcept;

private:
    static constexpr std::intptr_t invalid = -1;
    std::intptr_t m_handle = invalid;
};

// Where this process's standard output and error are in their files now
// (the caller flushed its buffers first); 0 when they are not files.
std::uint64_t standard_output_offset() noexcept;
std::uint64_t standard_error_offset() noexcept;

} // namespace quill::unit_test::isolation

#endif
