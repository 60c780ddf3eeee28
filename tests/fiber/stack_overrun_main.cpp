// A fiber that recurses past the end of its protected stack, run as a child
// process by the approval tests. "guard": the program's own fault handler
// checks that the fault is at the guard below the stack, which nothing was
// written past, and ends the process with 3. "past_budget": the same on a
// default_stack(16 KiB) while 17,000 other stacks of it are alive, more
// than a kernel without guard markers affords guards for, with frames of
// 8 KiB. "large_frame": frames of 24 KiB, six pages, on a 64 KiB stack.
// Without probes (g++ on Linux) a frame's lowest byte is written first,
// which without a guard larger than the frame lands in the stack below; with
// them (Windows) the fault comes while the stack still has room for the
// system to run the fault handler, which it has not when the frames are
// small. "monitored": the fault is left to the program monitor, which
// reports faults on the thread's own stack only and lets this one end the
// process.
#include <quill/fiber.hpp>
#include <quill/program_monitor/prg_exec_monitor.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace qf = quill::fibers;

namespace {

std::uintptr_t guard_low = 0;
std::uintptr_t guard_high = 0;

// Remembers where the guard of the stack it hands out lies.
template <class Inner>
class recorded_stack : public Inner {
public:
    explicit recorded_stack(std::size_t size) : Inner(size) {}
    quill::context::stack_context allocate() const {
        quill::context::stack_context stack = Inner::allocate();
        guard_high = reinterpret_cast<std::uintptr_t>(stack.sp) - stack.size;
        guard_low = guard_high - qf::protected_fixedsize_stack::guard_size();
        return stack;
    }
};

bool at_guard(void const* address) {
    auto const a = reinterpret_cast<std::uintptr_t>(address);
    return a >= guard_low && a < guard_high;
}

void report(bool at_guard_page) {
    char const* text = at_guard_page ? "fault at the guard page\n" : "fault elsewhere\n";
#if defined(_WIN32)
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
                &written, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), at_guard_page ? 3 : 4);
#else
    ssize_t const ignored = ::write(1, text, std::strlen(text));
    static_cast<void>(ignored);
    ::_exit(at_guard_page ? 3 : 4);
#endif
}

#if defined(_WIN32)
LONG WINAPI on_fault(EXCEPTION_POINTERS* info) {
    EXCEPTION_RECORD const* r = info->ExceptionRecord;
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2)
        report(at_guard(reinterpret_cast<void const*>(r->ExceptionInformation[1])));
    return EXCEPTION_CONTINUE_SEARCH;
}

void install_fault_handler() {
    ::AddVectoredExceptionHandler(1, &on_fault);
}
#else
void on_fault(int, siginfo_t* info, void*) {
    report(at_guard(info->si_addr));
}

void install_fault_handler() {
    // The fiber's stack is exhausted: the handler needs one of its own.
    static char alternate[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alternate;
    ss.ss_size = sizeof alternate;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = &on_fault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigaction(SIGSEGV, &sa, nullptr);
    ::sigaction(SIGBUS, &sa, nullptr);
}
#endif

// Each frame writes its whole buffer from its lowest byte up, so the first
// write past the stack's end lands as far below it as the frame is large;
// the depth is far beyond what the stack holds.
template <std::size_t FrameBytes>
[[gnu::noinline]] std::uint64_t recurse(std::uint64_t depth) {
    char volatile frame[FrameBytes];
    for (char volatile& c : frame)
        c = static_cast<char>(depth);
    if (depth == (std::uint64_t{1} << 40))
        return 0;
    return recurse<FrameBytes>(depth + 1) + frame[depth % sizeof frame];
}

template <class Stack, std::size_t FrameBytes>
std::uint64_t overrun(std::size_t stack_size) {
    std::uint64_t result = 0;
    qf::fiber(std::allocator_arg, recorded_stack<Stack>(stack_size), [&result] {
        result = recurse<FrameBytes>(0);
    }).join();
    return result;
}

} // namespace

int cpp_main(int argc, char** argv) {
    char const* mode = argc > 1 ? argv[1] : "";
    std::printf("overrun: %s\n", mode);
    std::fflush(stdout);
    if (std::strcmp(mode, "monitored") != 0)
        install_fault_handler();
    std::uint64_t result = 0;
    if (std::strcmp(mode, "past_budget") == 0) {
        qf::default_stack const salloc(16 * 1024);
        std::vector<quill::context::stack_context> alive;
        for (int i = 0; i < 17000; ++i)
            alive.push_back(salloc.allocate());
        result = overrun<qf::default_stack, 8 * 1024>(16 * 1024);
    } else if (std::strcmp(mode, "large_frame") == 0) {
        result = overrun<qf::default_stack, 24 * 1024>(64 * 1024);
    } else {
        result = overrun<qf::protected_fixedsize_stack, 512>(64 * 1024);
    }
    std::printf("not reached: %llu\n", static_cast<unsigned long long>(result));
    return 1;
}

int main(int argc, char** argv) {
    return quill::prg_exec_monitor_main(&cpp_main, argc, argv);
}
