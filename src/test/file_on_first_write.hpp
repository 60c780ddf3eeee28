// An output file that is created by the first character written to it, for
// a reader that takes an empty file for a document: a process that dies
// before writing leaves no file rather than an empty one.
#ifndef QUILL_SRC_TEST_FILE_ON_FIRST_WRITE_HPP
#define QUILL_SRC_TEST_FILE_ON_FIRST_WRITE_HPP

#include <fstream>
#include <ostream>
#include <string>

namespace quill::unit_test::runtime_config::impl {

class file_on_first_write : public std::ostream {
public:
    explicit file_on_first_write(std::string name);
    // Flushes and closes; output that could not be written is reported as a
    // lost sink (see stream_holder::output_lost).
    ~file_on_first_write() override;
    file_on_first_write(file_on_first_write const&) = delete;
    file_on_first_write& operator=(file_on_first_write const&) = delete;

private:
    class buffer : public std::filebuf {
    public:
        explicit buffer(std::string name) : m_name(std::move(name)) {}
        std::string const& name() const noexcept { return m_name; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(char_type const* s, std::streamsize n) override;

    private:
        bool created();

        std::string m_name;
        bool m_tried = false;
    };

    buffer m_buffer;
};

} // namespace quill::unit_test::runtime_config::impl

#endif
