// Keeps a stream's format flags, precision and width so that they can be
// written back: every log entry and report starts from the state the stream
// had when it was attached.
#ifndef QUILL_SRC_TEST_IOS_BASE_ALL_SAVER_HPP
#define QUILL_SRC_TEST_IOS_BASE_ALL_SAVER_HPP

#include <ios>

namespace quill::unit_test {

class ios_base_all_saver {
public:
    explicit ios_base_all_saver(std::ios_base& stream)
        : m_stream(stream), m_flags(stream.flags()), m_precision(stream.precision()),
          m_width(stream.width()) {}
    ~ios_base_all_saver() { restore(); }

    ios_base_all_saver(ios_base_all_saver const&) = delete;
    ios_base_all_saver& operator=(ios_base_all_saver const&) = delete;

    void restore() const {
        m_stream.width(m_width);
        m_stream.precision(m_precision);
        m_stream.flags(m_flags);
    }

private:
    std::ios_base& m_stream;
    std::ios_base::fmtflags m_flags;
    std::streamsize m_precision;
    std::streamsize m_width;
};

} // namespace quill::unit_test

#endif
