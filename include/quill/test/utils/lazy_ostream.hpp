// lazy_ostream: a chain of values written to a stream only when someone asks.
// `lazy_ostream::instance() << "x is " << x` builds the chain on the caller's
// stack without formatting anything; it lives until the end of the full
// expression, so it is passed down by reference and never stored.
#ifndef QUILL_TEST_UTILS_LAZY_OSTREAM_HPP
#define QUILL_TEST_UTILS_LAZY_OSTREAM_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/utils/write_value.hpp>

#include <iosfwd>

namespace quill {
namespace unit_test {

// The empty chain and the base of every link.
class QUILL_SYMBOL_VISIBLE lazy_ostream {
public:
    virtual ~lazy_ostream() = default;

    // The empty start of every chain.
    static lazy_ostream const& instance() noexcept {
        static lazy_ostream const empty_chain;
        return empty_chain;
    }

    // An empty start of a chain as a temporary, which an operator<< of the
    // user's that is a template over the stream (OS& operator<<(OS&, T
    // const&)) cannot take: the first value of a chain goes to the chain.
    static lazy_ostream start() noexcept { return lazy_ostream(); }

    // True only for the empty chain.
    bool empty() const noexcept { return m_empty; }

    // Writes the chain; the empty chain writes nothing.
    virtual std::ostream& operator()(std::ostream& os) const { return os; }

    // Writes the chain to os.
    friend std::ostream& operator<<(std::ostream& os, lazy_ostream const& chain) {
        return chain(os);
    }

protected:
    // For the links: a link is never empty.
    explicit lazy_ostream(bool is_empty = true) noexcept : m_empty(is_empty) {}
    lazy_ostream(lazy_ostream const&) = default;
    lazy_ostream& operator=(lazy_ostream const&) = default;

private:
    bool m_empty;
};

// One link: the previous links, then one value (a reference to it; for a
// character array, a reference to the array), written as `os << value`.
template <class Prev, class T, class Storage = T const&>
class lazy_ostream_impl final : public lazy_ostream {
public:
    lazy_ostream_impl(Prev const& prev, T const& value) noexcept
        : lazy_ostream(false), m_prev(prev), m_value(value) {}

    std::ostream& operator()(std::ostream& os) const override {
        return ut_detail::write_value(m_prev(os), m_value);
    }

private:
    Prev const& m_prev;
    Storage m_value;
};

// A chain, told without completing the type: a stream's type, still only
// named, is asked about too.
template <class T>
inline constexpr bool is_lazy_chain_v = meta::is_convertible_v<T const*, lazy_ostream const*>;

// Extends a chain by one value, without writing anything yet.
template <class Prev, class T, meta::enable_if_t<is_lazy_chain_v<Prev>, int> = 0>
lazy_ostream_impl<Prev, T> operator<<(Prev const& prev, T const& value) noexcept {
    return lazy_ostream_impl<Prev, T>(prev, value);
}

// A C string link keeps the pointer itself: a checking macro's own text is
// one of these, whatever its length.
template <class Prev, meta::enable_if_t<is_lazy_chain_v<Prev>, int> = 0>
lazy_ostream_impl<Prev, char const*, char const*> operator<<(Prev const& prev,
                                                             char const* text) noexcept {
    return lazy_ostream_impl<Prev, char const*, char const*>(prev, text);
}

} // namespace unit_test
} // namespace quill

#endif
