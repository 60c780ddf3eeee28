// Work stealing with a single thread: there is no one to steal from, so an
// idle dispatcher must come back empty-handed instead of searching forever.
// (A program of its own: the algorithm's thread count is fixed per process.)
#define QUILL_TEST_MODULE fiber_single_stealer
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace qf = quill::fibers;

QUILL_AUTO_TEST_CASE(one_thread_work_stealing_runs_and_sleeps) {
    qf::use_scheduling_algorithm<qf::algo::work_stealing>(1u, true);
    std::string order;
    std::vector<qf::fiber> fibers;
    for (char name : std::string("ab"))
        fibers.emplace_back([&order, name] {
            order += name;
            qf::this_fiber::yield();
            order += name;
            // Nothing ready while both sleep: the idle path is taken.
            qf::this_fiber::sleep_for(std::chrono::milliseconds(5));
            order += name;
        });
    for (auto& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(order, std::string("ababab"));
}

QUILL_AUTO_TEST_CASE(a_ring_past_4095_entries_grows_and_keeps_order) {
    int const n = 5000;
    std::vector<int> seen;
    std::vector<qf::fiber> fibers;
    for (int i = 0; i < n; ++i)
        fibers.emplace_back([&seen, i] {
            seen.push_back(i);
            qf::this_fiber::yield(); // requeued behind the others, across the wrap-around
            seen.push_back(i);
        });
    for (auto& f : fibers)
        f.join();
    bool in_order = seen.size() == 2u * n;
    for (std::size_t k = 0; in_order && k < seen.size(); ++k)
        in_order = seen[k] == static_cast<int>(k % n);
    QUILL_CHECK(in_order);
}

QUILL_AUTO_TEST_CASE(a_second_instance_is_refused) {
    QUILL_CHECK_EXCEPTION(qf::algo::work_stealing(1u, true), qf::fiber_error,
                          [](qf::fiber_error const& e) {
                              return e.code() == std::make_error_code(std::errc::invalid_argument);
                          });
}

QUILL_AUTO_TEST_CASE(zero_threads_is_refused) {
    QUILL_CHECK_EXCEPTION(qf::algo::work_stealing(0u, true), qf::fiber_error,
                          [](qf::fiber_error const&) { return true; });
}
