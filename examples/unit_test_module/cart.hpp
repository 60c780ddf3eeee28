// The code under test: a shopping cart that prices its lines in cents.
#ifndef QUILL_EXAMPLES_CART_HPP
#define QUILL_EXAMPLES_CART_HPP

#include <stdexcept>
#include <string>
#include <vector>

namespace shop {

struct line {
    std::string item;
    unsigned quantity;
    long unit_price; // cents
};

class cart {
public:
    void add(std::string item, unsigned quantity, long unit_price) {
        if (quantity == 0)
            throw std::invalid_argument("quantity must be positive");
        m_lines.push_back({std::move(item), quantity, unit_price});
    }

    long total() const {
        long sum = 0;
        for (line const& l : m_lines)
            sum += static_cast<long>(l.quantity) * l.unit_price;
        return sum;
    }

    // Ten percent off from 100.00 on, rounded down to the cent.
    long total_after_discount() const {
        long const sum = total();
        return sum >= 10000 ? sum - sum / 10 : sum;
    }

    std::size_t size() const { return m_lines.size(); }
    std::vector<line> const& lines() const { return m_lines; }

private:
    std::vector<line> m_lines;
};

} // namespace shop

#endif
