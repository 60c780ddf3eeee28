// A first-in first-out queue of values, the subject of the third sample.
#ifndef EXAMPLES_PORTED_SAMPLES_FIFO_HPP
#define EXAMPLES_PORTED_SAMPLES_FIFO_HPP

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace samples {

template <class T>
class fifo {
public:
    void push(T value) { m_items.push_back(std::move(value)); }
    // The oldest value, removed; nothing when the queue is empty.
    std::optional<T> pop() {
        if (m_items.empty())
            return std::nullopt;
        T front = std::move(m_items.front());
        m_items.pop_front();
        return front;
    }
    std::size_t size() const { return m_items.size(); }

private:
    std::deque<T> m_items;
};

} // namespace samples

#endif
