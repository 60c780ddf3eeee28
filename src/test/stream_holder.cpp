#include <quill/test/unit_test_parameters.hpp>

#include <iostream>

namespace quill::unit_test::runtime_config {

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
    // A file that cannot be opened leaves the stream failed: its output is lost.
    cleaner->m_file.open(name.str(), std::ios::out | std::ios::trunc);
    m_cleaner = std::move(cleaner);
    m_stream = &m_cleaner->m_file;
}

} // namespace quill::unit_test::runtime_config
