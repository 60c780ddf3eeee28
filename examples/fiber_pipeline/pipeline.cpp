// A producer/consumer pipeline of fibers spread over three threads: a
// producer fiber reads orders, three pricing fibers work on them, a collector
// fiber gathers the invoices. Every thread installs the shared_work
// algorithm, so a ready fiber runs on whichever thread picks it first; the
// channels between the stages are fiber-aware, so a fiber that waits for an
// order lets its thread run another fiber. The output is the same whichever
// thread ran what, because the collector sorts by order number.
#include <quill/fiber.hpp>

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

// [channel]
// A bounded queue between fibers. push() waits while it is full, pop() while
// it is empty; pop() returns nothing once the channel is closed and drained.
template <class T>
class channel {
public:
    explicit channel(std::size_t capacity) : m_capacity(capacity) {}

    void push(T value) {
        std::unique_lock<qf::mutex> lock(m_mutex);
        m_not_full.wait(lock, [this] { return m_items.size() < m_capacity; });
        m_items.push_back(std::move(value));
        m_not_empty.notify_one();
    }

    std::optional<T> pop() {
        std::unique_lock<qf::mutex> lock(m_mutex);
        m_not_empty.wait(lock, [this] { return !m_items.empty() || m_closed; });
        if (m_items.empty())
            return std::nullopt;
        T value = std::move(m_items.front());
        m_items.pop_front();
        m_not_full.notify_one();
        return value;
    }

    void close() {
        std::lock_guard<qf::mutex> lock(m_mutex);
        m_closed = true;
        m_not_empty.notify_all();
    }

private:
    std::size_t m_capacity;
    std::deque<T> m_items;
    bool m_closed = false;
    qf::mutex m_mutex;
    qf::condition_variable m_not_empty;
    qf::condition_variable m_not_full;
};
// [channel]

struct order {
    int number;
    int quantity;
    int unit_cents;
};

struct invoice {
    int number;
    int total_cents;
};

int main() {
    constexpr int order_count = 12;
    constexpr int pricer_count = 3;

    // [threads]
    // Every thread that is to run fibers of the pipeline installs shared_work;
    // the helpers then wait, fiber-aware, until the channel `done` is closed,
    // so their schedulers keep picking ready fibers from the shared queue.
    qf::use_scheduling_algorithm<qf::algo::shared_work>();
    channel<int> done(1);
    std::vector<std::thread> helpers;
    for (int i = 0; i < 2; ++i)
        helpers.emplace_back([&done] {
            qf::use_scheduling_algorithm<qf::algo::shared_work>();
            done.pop(); // nothing is ever pushed: returns once `done` is closed
        });
    // [threads]

    channel<order> orders(4);
    channel<invoice> invoices(4);

    // [launch]
    qf::fiber producer([&orders] {
        for (int n = 1; n <= order_count; ++n)
            orders.push(order{n, n % 4 + 1, 250 * n});
        orders.close();
    });

    std::vector<qf::fiber> pricers;
    for (int i = 0; i < pricer_count; ++i)
        pricers.emplace_back([&orders, &invoices] {
            while (std::optional<order> o = orders.pop()) {
                qf::this_fiber::yield(); // a chance to move to another thread
                invoices.push(invoice{o->number, o->quantity * o->unit_cents});
            }
        });

    std::map<int, int> totals; // by order number: the output does not depend on timing
    qf::fiber collector([&invoices, &totals] {
        while (std::optional<invoice> i = invoices.pop())
            totals[i->number] = i->total_cents;
    });

    producer.join();
    for (qf::fiber& f : pricers)
        f.join();
    invoices.close(); // every pricer has pushed its last invoice
    collector.join();
    // [launch]

    done.close();
    for (std::thread& t : helpers)
        t.join();

    long sum = 0;
    for (auto const& [number, cents] : totals) {
        std::printf("order %2d: %6.2f\n", number, cents / 100.0);
        sum += cents;
    }
    std::printf("%zu invoices, %.2f in total\n", totals.size(), sum / 100.0);
    return totals.size() == order_count ? 0 : 1;
}
