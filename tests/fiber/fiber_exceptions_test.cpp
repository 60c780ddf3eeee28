// Each fiber handles its own exceptions: a fiber that yields inside a
// handler, or while an exception unwinds it, finds its own exception when it
// comes back, whatever the fibers of its thread did meanwhile, and leaving a
// handler frees no other fiber's exception. Also across threads, and for a
// context unwound while it is inside a handler.
#define QUILL_TEST_MODULE fiber_exceptions
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

struct numbered {
    int number;
};

} // namespace

QUILL_AUTO_TEST_CASE(each_fiber_rethrows_its_own_exception_after_yielding_in_its_handler) {
    constexpr int count = 400;
    std::vector<int> rethrown(count, -1);
    std::vector<int> current(count, -1);
    std::vector<qf::fiber> fibers;
    for (int i = 0; i < count; ++i)
        fibers.emplace_back([i, &rethrown, &current] {
            try {
                try {
                    throw numbered{i};
                } catch (numbered const&) {
                    qf::this_fiber::yield(); // every other fiber enters its handler
                    try {
                        std::rethrow_exception(std::current_exception());
                    } catch (numbered const& e) {
                        current[i] = e.number;
                    }
                    qf::this_fiber::yield();
                    throw;
                }
            } catch (numbered const& e) {
                rethrown[i] = e.number;
            }
        });
    for (qf::fiber& f : fibers)
        f.join();
    int own = 0;
    for (int i = 0; i < count; ++i)
        own += rethrown[i] == i && current[i] == i;
    QUILL_CHECK_EQUAL(own, count);
}

// The first fiber leaves its handler while the second is still in its own:
// the second's exception stays alive (AddressSanitizer would report its use
// after it is freed).
QUILL_AUTO_TEST_CASE(interleaved_handlers_keep_each_exception_alive) {
    std::string seen;
    qf::fiber first([&seen] {
        try {
            throw std::runtime_error("first's");
        } catch (std::runtime_error const& e) {
            qf::this_fiber::yield();
            seen += e.what();
        }
        qf::this_fiber::yield(); // the first's handler is over; the second's goes on
    });
    qf::fiber second([&seen] {
        try {
            try {
                throw std::runtime_error(std::string(64, 's')); // on the heap
            } catch (std::runtime_error const&) {
                qf::this_fiber::yield();
                qf::this_fiber::yield();
                throw;
            }
        } catch (std::runtime_error const& e) {
            seen += std::string(" and ") + e.what();
        }
    });
    first.join();
    second.join();
    QUILL_CHECK_EQUAL(seen, "first's and " + std::string(64, 's'));
}

// A fiber that yields from a destructor run by an unwinding exception counts
// one exception in flight; the others, and the thread's main fiber, none.
QUILL_AUTO_TEST_CASE(uncaught_exceptions_are_counted_per_fiber) {
    int during_unwinding = -1;
    int beside_it = -1;
    struct yields_when_destroyed {
        int* count;
        ~yields_when_destroyed() {
            qf::this_fiber::yield();
            *count = std::uncaught_exceptions();
        }
    };
    qf::fiber unwinding([&during_unwinding] {
        try {
            yields_when_destroyed guard{&during_unwinding};
            throw numbered{1};
        } catch (numbered const&) {
        }
    });
    qf::fiber other([&beside_it] { beside_it = std::uncaught_exceptions(); });
    int const main_fiber = std::uncaught_exceptions();
    unwinding.join();
    other.join();
    QUILL_CHECK_EQUAL(during_unwinding, 1);
    QUILL_CHECK_EQUAL(beside_it, 0);
    QUILL_CHECK_EQUAL(main_fiber, 0);
}

// The thread's main fiber handles an exception while fibers throw and catch
// their own; it rethrows its own afterwards.
QUILL_AUTO_TEST_CASE(the_main_fiber_keeps_its_exception_across_a_join) {
    int rethrown = -1;
    try {
        try {
            throw numbered{7};
        } catch (numbered const&) {
            qf::fiber([] {
                try {
                    throw numbered{8};
                } catch (numbered const&) {
                    qf::this_fiber::yield();
                }
            }).join();
            throw;
        }
    } catch (numbered const& e) {
        rethrown = e.number;
    }
    QUILL_CHECK_EQUAL(rethrown, 7);
}

// Fibers that move between threads inside their handlers take their
// exceptions with them.
QUILL_AUTO_TEST_CASE(fibers_that_move_between_threads_keep_their_exceptions) {
    constexpr int threads = 4;
    constexpr int per_thread = 50;
    std::atomic<int> own{0};
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &own, &started] {
            qf::use_scheduling_algorithm<qf::algo::shared_work>();
            ++started;
            std::vector<qf::fiber> fibers;
            for (int i = 0; i < per_thread; ++i)
                fibers.emplace_back([n = t * per_thread + i, &own] {
                    try {
                        try {
                            throw numbered{n};
                        } catch (numbered const&) {
                            for (int k = 0; k < 20; ++k)
                                qf::this_fiber::yield();
                            throw;
                        }
                    } catch (numbered const& e) {
                        own += e.number == n;
                    }
                });
            for (qf::fiber& f : fibers)
                f.join();
        });
    for (std::thread& w : workers)
        w.join();
    QUILL_CHECK_EQUAL(own.load(), threads * per_thread);
}

// A fiber unwound while it waits inside a handler ends that handler on its
// own exception list: the unwinder's own exception survives.
QUILL_AUTO_TEST_CASE(unwinding_a_context_inside_a_handler_leaves_the_unwinders_exception) {
    std::string rethrown;
    try {
        try {
            throw std::runtime_error("the unwinder's");
        } catch (std::runtime_error const&) {
            {
                auto c = qf::detail::make_continuation(
                    qf::fixedsize_stack(), [](quill::context::fiber&& caller) {
                        try {
                            throw numbered{3};
                        } catch (numbered const&) {
                            caller = std::move(caller).resume(); // never resumed: unwound
                        }
                        return std::move(caller);
                    });
                c = std::move(c).resume();
            } // unwound here
            throw;
        }
    } catch (std::runtime_error const& e) {
        rethrown = e.what();
    }
    QUILL_CHECK_EQUAL(rethrown, "the unwinder's");
}
