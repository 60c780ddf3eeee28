// The code under test: Roman numerals, and a stack of bounded size.
#ifndef QUILL_EXAMPLES_NUMERALS_HPP
#define QUILL_EXAMPLES_NUMERALS_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace numerals {

// Converts unsigned numbers to Roman numerals and back, and provides a stack that refuses to grow
// past a set capacity. from_roman() recovers the number from text that roman() wrote.
inline std::string roman(unsigned n) {
    static constexpr struct {
        unsigned value;
        char const* text;
    } digits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                  {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                  {5, "V"},    {4, "IV"},   {1, "I"}};
    std::string text;
    // Greedy, so the table must stay in descending order with the subtractive pairs in place: 1994
    // takes M, CM, XC, IV. Zero gives an empty string.
    for (auto const& d : digits)
        for (; n >= d.value; n -= d.value)
            text += d.text;
    return text;
}

inline unsigned from_roman(std::string const& text) {
    auto value_of = [](char c) -> unsigned {
        switch (c) {
        case 'M':
            return 1000;
        case 'D':
            return 500;
        case 'C':
            return 100;
        case 'L':
            return 50;
        case 'X':
            return 10;
        case 'V':
            return 5;
        case 'I':
            return 1;
        default:
            throw std::invalid_argument("not a Roman digit");
        }
    };
    unsigned total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned const v = value_of(text[i]);
        // A digit smaller than its right neighbour is subtracted: XIV is 10 - 1 + 5 = 14. In IV
        // the unsigned total wraps below zero, and adding 5 brings it to 4.
        if (i + 1 < text.size() && v < value_of(text[i + 1]))
            total -= v;
        else
            total += v;
    }
    return total;
}

template <class T>
class bounded_stack {
public:
    explicit bounded_stack(std::size_t capacity) : m_capacity(capacity) {}
    void push(T value) {
        // Checked before the insertion, so a refused push leaves the stack unchanged.
        if (m_items.size() == m_capacity)
            throw std::length_error("stack full");
        m_items.push_back(std::move(value));
    }
    T pop() {
        // The caller must ensure the stack is not empty, since back() needs an element.
        T top = std::move(m_items.back());
        m_items.pop_back();
        return top;
    }
    std::size_t size() const { return m_items.size(); }

private:
    std::size_t m_capacity;
    std::vector<T> m_items;
};

} // namespace numerals

#endif
