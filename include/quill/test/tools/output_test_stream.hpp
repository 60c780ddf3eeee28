// output_test_stream: a string stream for testing code that prints. The test
// writes into it, then checks what was written: nothing, a length, a text,
// or the next part of a pattern file.
//
//   quill::test_tools::output_test_stream out("expected_output.txt", !save_pattern);
//   print_report(out);
//   QUILL_CHECK(out.match_pattern());
//
// In the matching mode each match_pattern compares the text with the part of
// the pattern file that follows what earlier calls consumed; in the saving
// mode it appends the text to the file instead.
#ifndef QUILL_TEST_TOOLS_OUTPUT_TEST_STREAM_HPP
#define QUILL_TEST_TOOLS_OUTPUT_TEST_STREAM_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

namespace quill {
namespace test_tools {

// A string stream that checks what was written to it (see the file's comment).
class QUILL_TEST_DECL output_test_stream : public std::ostringstream {
public:
    // A stream matching against (match_or_save true) or saving to the
    // pattern file, read or written as text or binary. Without a pattern file
    // name every match_pattern fails.
    explicit output_test_stream(cstring pattern_file_name = cstring(), bool match_or_save = true,
                                bool text_or_binary = true);
    output_test_stream(output_test_stream const&) = delete;
    output_test_stream& operator=(output_test_stream const&) = delete;
    ~output_test_stream() override;

    // Whether nothing was written, exactly `length` characters, exactly the
    // text `arg_`, or the next part of the pattern file; a failure's message
    // shows the difference. With flush_stream the text is emptied afterwards,
    // whatever the outcome.
    virtual assertion_result is_empty(bool flush_stream = true);
    virtual assertion_result check_length(std::size_t length, bool flush_stream = true);
    virtual assertion_result is_equal(cstring arg_, bool flush_stream = true);
    virtual assertion_result match_pattern(bool flush_stream = true);

    // Empties the text written so far.
    void flush();

protected:
    // The text match_pattern compares or saves: what the last check
    // captured. A derived stream may normalise it.
    virtual std::string get_stream_string_representation() const;

private:
    virtual void sync();
    std::size_t length();

    struct output_test_stream_state;
    std::unique_ptr<output_test_stream_state> m_state;
};

} // namespace test_tools
} // namespace quill

#endif
