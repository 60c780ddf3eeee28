// A few fibers as a user built with a sanitizer runs them against a plain
// library: what the inline code of the public headers reads (the kind of a
// context, its continuation, the record on a fiber's stack) must be what the
// library wrote. Prints "ok" and returns 0 when every step went as expected.
#include <quill/fiber.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

int failures = 0;

void expect(bool ok, char const* what) {
    if (!ok) {
        std::printf("failed: %s\n", what);
        ++failures;
    }
}

} // namespace

int main() {
    qf::context* const main_context = qf::context::active();
    expect(main_context->is_context(qf::context::main_context), "the main context is main");
    expect(!main_context->is_context(qf::context::worker_context), "the main context is no worker");

    std::string order;
    qf::mutex m;
    qf::condition_variable cv;
    bool ready = false;
    std::vector<qf::fiber> fibers;
    for (char name : std::string("abc"))
        fibers.emplace_back([name, &order, &m, &cv, &ready] {
            qf::context* const self = qf::context::active();
            expect(self->is_context(qf::context::worker_context), "a fiber is a worker");
            expect(!self->is_context(qf::context::thread_bound), "a fiber is not thread-bound");
            try {
                throw std::runtime_error(std::string(1, name));
            } catch (std::runtime_error const& e) {
                qf::this_fiber::yield();
                order += e.what();
            }
            std::unique_lock<qf::mutex> lk(m);
            cv.wait(lk, [&ready] { return ready; });
            order += static_cast<char>(name - 'a' + 'A');
        });
    qf::this_fiber::yield();
    {
        std::lock_guard<qf::mutex> lk(m);
        ready = true;
    }
    cv.notify_all();
    for (qf::fiber& f : fibers)
        f.join();
    expect(order == "aAbBcC", "the fibers ran in order, each with its own exception");

    int on_thread = 0;
    std::thread([&on_thread] {
        qf::fiber([&on_thread] {
            qf::this_fiber::yield();
            ++on_thread;
        }).join();
        ++on_thread;
    }).join();
    expect(on_thread == 2, "a thread of its own runs its fiber");

    if (failures)
        return 1;
    std::printf("ok\n");
    return 0;
}
