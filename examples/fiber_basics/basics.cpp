// The fiber library on one thread, step by step: launching and joining,
// the two launch policies, sleeping, a barrier, stacks of a chosen size and
// from an allocator of one's own, fiber-specific values, and the error of
// misuse. The output is deterministic: one thread, round-robin order.
#include <quill/fiber.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace qf = quill::fibers;

// [allocator]
// A stack allocator is any class with allocate() and deallocate() on
// quill::context::stack_context; this one counts its blocks.
class counting_stack {
public:
    explicit counting_stack(int& live) : m_live(&live) {}

    quill::context::stack_context allocate() const {
        std::size_t const size = 64 * 1024;
        void* block = std::malloc(size);
        if (!block)
            throw std::bad_alloc();
        ++*m_live;
        quill::context::stack_context stack;
        stack.size = size;
        stack.sp = static_cast<char*>(block) + size; // stacks grow down
        return stack;
    }
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        std::free(static_cast<char*>(stack.sp) - stack.size);
        --*m_live;
    }

private:
    int* m_live;
};
// [allocator]

// [thread_identity]
// A fiber that may move between threads must not keep a thread's identity
// across a suspension point: the compiler may compute the address of a
// thread_local, or std::this_thread::get_id(), once per function and reuse it
// after the fiber has moved. Ask through a pointer it cannot see through.
std::thread::id thread_id_now() {
    return std::this_thread::get_id();
}
std::thread::id (*volatile const current_thread)() = &thread_id_now;
// [thread_identity]

int main() {
    // [launch]
    // queued (the default): the new fiber is made ready, the launcher goes on.
    qf::fiber queued([] { std::printf("queued fiber runs\n"); });
    std::printf("after launching queued\n");
    // immediate: the new fiber runs at once, the launcher is made ready.
    qf::fiber immediate(qf::launch::immediate, [] { std::printf("immediate fiber runs\n"); });
    std::printf("after launching immediate\n");
    queued.join();
    immediate.join();
    // [launch]

    // [arguments]
    // Arguments are copied into the fiber, like std::thread's; join() waits,
    // letting the other fibers of the thread run meanwhile.
    std::string greeting = "hello";
    qf::fiber with_arguments(
        [](std::string text, int times) {
            for (int i = 0; i < times; ++i) {
                std::printf("%s %d\n", text.c_str(), i);
                qf::this_fiber::yield();
            }
        },
        greeting, 2);
    qf::fiber sleeper([] {
        qf::this_fiber::sleep_for(std::chrono::milliseconds(5));
        std::printf("slept 5 ms\n");
    });
    with_arguments.join();
    sleeper.join();
    // [arguments]

    // [barrier]
    // Three fibers meet at a barrier; wait() is true for exactly one of them.
    qf::barrier meeting(3);
    int leaders = 0;
    qf::fiber a([&] { leaders += meeting.wait(); });
    qf::fiber b([&] { leaders += meeting.wait(); });
    leaders += meeting.wait();
    a.join();
    b.join();
    std::printf("one leader of three: %s\n", leaders == 1 ? "yes" : "no");
    // [barrier]

    // [stacks]
    // The default stack is default_stack: 128 KiB above a guard, pooled per
    // thread; choose a size, or pass an allocator of your own with
    // std::allocator_arg.
    qf::fiber small(std::allocator_arg, qf::default_stack(32 * 1024),
                    [] { std::printf("fiber on a 32 KiB stack\n"); });
    int live = 0;
    qf::fiber counted(std::allocator_arg, counting_stack(live),
                      [&live] { std::printf("stacks in use: %d\n", live); });
    small.join();
    counted.join();
    std::printf("stacks in use after join: %d\n", live);
    // [stacks]

    // [fss]
    // One value per fiber, deleted when its fiber ends.
    qf::fiber_specific_ptr<std::string> name;
    auto named = [&name](char const* n) {
        name.reset(new std::string(n));
        qf::this_fiber::yield(); // the other fiber sets its own value meanwhile
        std::printf("this fiber is %s\n", name->c_str());
    };
    qf::fiber first(named, "first");
    qf::fiber second(named, "second");
    first.join();
    second.join();
    // [fss]

    // [errors]
    // Misuse is a fiber_error with a std::errc code.
    try {
        qf::fiber empty;
        empty.join();
    } catch (qf::fiber_error const& e) {
        std::printf("join of an empty handle: %s\n",
                    e.code() == std::errc::invalid_argument ? "invalid_argument" : "other");
    }
    // [errors]

    std::printf("main thread still the same: %s\n",
                current_thread() == std::this_thread::get_id() ? "yes" : "no");
    return 0;
}
