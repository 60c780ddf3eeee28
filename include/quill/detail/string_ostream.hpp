// An output stream that writes into a string: formatted output as an
// ostringstream gives it, for the headers every test source reaches, which
// then need not pull in <sstream> (the input side and the string buffer
// alone cost a test source a noticeable part of its build).
#ifndef QUILL_DETAIL_STRING_OSTREAM_HPP
#define QUILL_DETAIL_STRING_OSTREAM_HPP

#include <ostream>
#include <streambuf>
#include <string>

namespace quill::detail {

// Collects the characters in a small put area and moves them to the string
// when it is full or the text is asked for.
template <class CharT>
class basic_string_sink final : public std::basic_streambuf<CharT> {
    using traits = typename std::basic_streambuf<CharT>::traits_type;
    using int_type = typename traits::int_type;

public:
    basic_string_sink() { this->setp(m_area, m_area + area_size); }
    basic_string_sink(basic_string_sink const&) = delete;
    basic_string_sink& operator=(basic_string_sink const&) = delete;

    // Everything written so far.
    std::basic_string<CharT>& text() {
        flush_area();
        return m_text;
    }

protected:
    int_type overflow(int_type c) override {
        flush_area();
        if (!traits::eq_int_type(c, traits::eof()))
            m_text.push_back(traits::to_char_type(c));
        return traits::not_eof(c);
    }

    std::streamsize xsputn(CharT const* s, std::streamsize n) override {
        flush_area();
        m_text.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    static constexpr int area_size = 64;

    void flush_area() {
        m_text.append(this->pbase(), static_cast<std::size_t>(this->pptr() - this->pbase()));
        this->setp(m_area, m_area + area_size);
    }

    CharT m_area[area_size];
    std::basic_string<CharT> m_text;
};

template <class CharT>
class basic_string_ostream final : public std::basic_ostream<CharT> {
public:
    basic_string_ostream() : std::basic_ostream<CharT>(nullptr) { this->init(&m_sink); }

    // Everything written so far.
    std::basic_string<CharT>& text() { return m_sink.text(); }

private:
    basic_string_sink<CharT> m_sink;
};

using string_ostream = basic_string_ostream<char>;

} // namespace quill::detail

#endif
