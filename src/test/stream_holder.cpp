/*
 * Turns a sink's name into a stream and says on standard error when what went there could not be
 * kept. stream_holder opens its file at once, while file_on_first_write waits for the first
 * character, so a sink nobody writes to leaves no file behind. Both report through report_loss,
 * which sets one process-wide flag that output_lost reads and nothing here clears. Files are
 * flushed in destructors, so a late write error shows in the flag only once the sink is gone.
 */
#include <quill/test/unit_test_parameters.hpp>

#include "test/file_on_first_write.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

namespace quill::unit_test::runtime_config {

namespace {

bool& lost_flag() {
    static bool lost = false;
    return lost;
}

// One line naming the sink and the reason; the module's result code shows it
// too (see unit_test_main).
void report_loss(std::string const& name, char const* what, int error) {
    lost_flag() = true;
    std::cerr << "Quill.Test: " << what << " '" << name
              << "': " << (error != 0 ? std::strerror(error) : "write error") << std::endl;
}

} // namespace

stream_holder::callback_cleaner::~callback_cleaner() {
    if (m_cleaner_callback)
        m_cleaner_callback();
    if (!m_file.is_open())
        return;
    // A failed write need not set errno, so it is cleared first: a zero afterwards prints "write
    // error" and not some older reason.
    errno = 0;
    m_file.flush();
    // Taken before close, which can change errno.
    int const error = errno;
    bool const failed = m_file.fail();
    m_file.close();
    if (failed || m_file.fail())
        report_loss(m_name, "output lost, cannot write sink", error);
}

bool stream_holder::output_lost() noexcept {
    return lost_flag();
}

void stream_holder::open_sink(cstring name, function<void()> const& cleaner_callback) {
    if (name.empty())
        return;
    if (name == "stderr" || name == "stdout") {
        m_stream = name == "stderr" ? &std::cerr : &std::cout;
        if (cleaner_callback)
            m_cleaner = std::make_shared<callback_cleaner>(cleaner_callback);
        else
            m_cleaner.reset();
        return;
    }
    auto cleaner = std::make_shared<callback_cleaner>(cleaner_callback);
    cleaner->m_name = name.str();
    errno = 0;
    cleaner->m_file.open(cleaner->m_name, std::ios::out | std::ios::trunc);
    // The stream stays failed, and what goes to it is lost: say so now.
    if (!cleaner->m_file.is_open())
        report_loss(cleaner->m_name, "cannot open sink", errno);
    m_cleaner = std::move(cleaner);
    // Points into the object m_cleaner owns and is valid only as long as that object lives.
    m_stream = &m_cleaner->m_file;
}

namespace impl {

file_on_first_write::file_on_first_write(std::string name)
    : std::ostream(nullptr), m_buffer(std::move(name)) {
    // m_buffer does not exist yet when the base is built, hence the null there; rdbuf also clears
    // the bad state a null buffer causes.
    rdbuf(&m_buffer);
}

file_on_first_write::~file_on_first_write() {
    if (!m_buffer.is_open())
        return;
    errno = 0;
    bool const flushed = m_buffer.pubsync() == 0;
    int const error = errno;
    if (m_buffer.close() == nullptr || !flushed)
        report_loss(m_buffer.name(), "output lost, cannot write sink", error);
}

bool file_on_first_write::buffer::created() {
    if (!m_tried) {
        // Set before the attempt, so a failed open is reported once and not retried.
        m_tried = true;
        errno = 0;
        if (open(m_name, std::ios::out | std::ios::trunc) == nullptr)
            report_loss(m_name, "cannot open sink", errno);
    }
    return is_open();
}

file_on_first_write::buffer::int_type file_on_first_write::buffer::overflow(int_type c) {
    // An eof argument carries no character, so it must not create the file.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return is_open() ? std::filebuf::overflow(c) : traits_type::not_eof(c);
    return created() ? std::filebuf::overflow(c) : traits_type::eof();
}

std::streamsize file_on_first_write::buffer::xsputn(char_type const* s, std::streamsize n) {
    return created() ? std::filebuf::xsputn(s, n) : 0;
}

} // namespace impl

} // namespace quill::unit_test::runtime_config
