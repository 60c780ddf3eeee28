// Eight threads sharing fibers by work stealing, a million mutex and
// condition-variable operations between them. Built to run under
// ThreadSanitizer (and AddressSanitizer): every switch is announced to the
// sanitizer, so the run must stay silent.
#define QUILL_TEST_MODULE fiber_stress
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

constexpr unsigned thread_count = 8;
constexpr int pair_count = 16;
// Each round of a player is four operations: lock, wait, notify and the
// shared counter's lock; 32 players x 7813 rounds x 4 > 1,000,000.
constexpr int rounds = 7813;

struct pair_state {
    qf::mutex m;
    qf::condition_variable cv;
    int turn = 0;
};

} // namespace

QUILL_AUTO_TEST_CASE(ping_pong_pairs_under_work_stealing) {
    std::vector<std::unique_ptr<pair_state>> pairs;
    for (int i = 0; i < pair_count; ++i)
        pairs.push_back(std::make_unique<pair_state>());
    qf::mutex total_mtx;
    long long total = 0;
    std::atomic<int> finished{0};
    qf::mutex done_mtx;
    qf::condition_variable done_cv;

    auto player = [&](pair_state& p, int me) {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock<qf::mutex> lk(p.m);
            p.cv.wait(lk, [&] { return p.turn % 2 == me; });
            ++p.turn;
            {
                std::lock_guard<qf::mutex> g(total_mtx);
                ++total;
            }
            p.cv.notify_one();
        }
        if (finished.fetch_add(1) + 1 == 2 * pair_count) {
            std::lock_guard<qf::mutex> lk(done_mtx);
            done_cv.notify_all();
        }
    };

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            qf::use_scheduling_algorithm<qf::algo::work_stealing>(thread_count, false);
            if (t == 0)
                for (auto& p : pairs)
                    for (int me = 0; me < 2; ++me)
                        qf::fiber(player, std::ref(*p), me).detach();
            std::unique_lock<qf::mutex> lk(done_mtx);
            done_cv.wait(lk, [&] { return finished.load() == 2 * pair_count; });
        });
    for (auto& t : threads)
        t.join();

    QUILL_CHECK_EQUAL(total, 2LL * pair_count * rounds);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        QUILL_TEST_INFO("pair " << i);
        QUILL_CHECK_EQUAL(pairs[i]->turn, 2 * rounds);
    }
}
