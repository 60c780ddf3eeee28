// The output test stream: the checks of what was written, matching against
// and saving into pattern files, and the mismatch reports.
#define QUILL_TEST_MODULE output_test_stream
#include <quill/test/tools/output_test_stream.hpp>
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

using quill::test_tools::assertion_result;
using quill::test_tools::output_test_stream;
namespace ut = quill::unit_test;

namespace {

// A pattern file holding exactly these bytes, in the working directory.
std::string pattern_file(std::string const& name, std::string const& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the caller opens the name. Binary mode keeps "\r\n" as given, and truncation lets a case
    // reuse one name.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    return name;
}

// Read as text: a stream saving in text mode writes the platform's line ends.
std::string file_content(std::string const& name) {
    std::ifstream in(name);
    std::ostringstream content;
    // If the file is missing or empty nothing is inserted and the result is an empty string.
    content << in.rdbuf();
    return content.str();
}

std::string message(assertion_result const& r) {
    return std::as_const(r).message().str();
}

// Collects what an XML logger at message level writes while it lives.
class log_capture {
public:
    // Adds the XML format, directs it to m_out and sets its level; configure() comes last, after
    // all three settings.
    log_capture() {
        ut::unit_test_log_t& log = ut::unit_test_log_t::instance();
        log.add_format(ut::format_xml);
        log.set_stream(ut::format_xml, m_out);
        log.set_threshold_level(ut::format_xml, ut::level_message);
        log.configure();
    }
    // m_out is destroyed right after this body, so the log is pointed at std::cout first and must
    // not keep the old stream.
    ~log_capture() {
        ut::unit_test_log_t& log = ut::unit_test_log_t::instance();
        log.set_format(ut::format_hrf);
        log.set_stream(ut::format_xml, std::cout);
        log.configure();
    }
    std::string text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

} // namespace

QUILL_AUTO_TEST_CASE(fresh_stream_is_empty) {
    output_test_stream out;
    QUILL_TEST(out.is_empty());
    QUILL_TEST(out.check_length(0));
    QUILL_TEST(out.is_equal(""));
}

QUILL_AUTO_TEST_CASE(checks_of_the_text) {
    output_test_stream out;
    out << "ab";
    // The false argument keeps the text, so the checks that follow still see "ab".
    QUILL_TEST(out.is_equal("ab", false));
    QUILL_TEST(out.check_length(2, false));
    QUILL_TEST(!out.is_empty(false));
    assertion_result const longer = out.is_equal("abc", false);
    QUILL_TEST(!longer);
    // The message quotes what the stream holds, not the text it was compared with.
    QUILL_TEST(message(longer) == "Output content: \"ab\"");
    QUILL_TEST(message(out.check_length(3, false)) == "Output content: \"ab\"");
    // Without flushing the next check sees the old text and the new one.
    out << "c";
    // Flushing is the default: "ab" and "c" together match here, and the stream is empty for the
    // next check.
    QUILL_TEST(out.is_equal("abc"));
    QUILL_TEST(out.is_empty());
    // A failed check with flushing empties the stream all the same.
    out << "xy";
    QUILL_TEST(!out.is_equal("ab"));
    QUILL_TEST(out.is_empty());
    out << "z";
    out.flush();
    QUILL_TEST(out.is_empty());
}

QUILL_AUTO_TEST_CASE(matching_consecutive_parts) {
    output_test_stream out(pattern_file("two_lines.txt", "ab\ncd\n"));
    // Nothing written: nothing read from the file.
    QUILL_TEST(out.match_pattern());
    out << "ab\n";
    // Each call compares as many characters as were written and the next one goes on from there:
    // "ab\n" uses up the first three, leaving "cd\n" for the second call.
    QUILL_TEST(out.match_pattern());
    out << "cd\n";
    QUILL_TEST(out.match_pattern());
}

QUILL_AUTO_TEST_CASE(longer_pattern_is_no_failure) {
    output_test_stream out(pattern_file("long.txt", "abcdef"));
    out << "abc";
    // The unread "def" is not an error, and it is still there for the next match.
    QUILL_TEST(out.match_pattern());
    out << "def";
    QUILL_TEST(out.match_pattern());
}

QUILL_AUTO_TEST_CASE(mismatch_report) {
    output_test_stream out(pattern_file("abyde.txt", "abYde\n"));
    out << "abXde\n";
    assertion_result const r = out.match_pattern();
    QUILL_TEST(!r);
    // Positions and lines count from 0, columns from 1, so the 'X' at index 2 is in column 3. Line
    // breaks are shown escaped, and the "~" stands under the character that differs.
    QUILL_TEST(message(r) == "Mismatch at position 2 (line 0, column 3): 'X' != 'Y' :\n"
                             "... abXde\\n ...\n"
                             "... abYde\\n ...\n"
                             "...   ~\n");
    // A failed match empties the stream as well.
    QUILL_TEST(out.is_empty());
}

QUILL_AUTO_TEST_CASE(mismatch_positions) {
    struct {
        char const* text;
        char const* pattern;
        char const* first_line;
    } const cases[] = {
        {"xbc", "abc", "Mismatch at position 0 (line 0, column 1): 'x' != 'a' :\n"},
        {"ab\nxd", "ab\ncd", "Mismatch at position 3 (line 1, column 1): 'x' != 'c' :\n"},
        {"a\nb", "axb", "Mismatch at position 1 (line 0, column 2): '\\n' != 'x' :\n"},
        {"axb", "a\nb", "Mismatch at position 1 (line 0, column 2): 'x' != '\\n' :\n"},
    };
    for (auto const& c : cases) {
        QUILL_TEST_CONTEXT("text " << c.text) {
            // Declared inside the loop, so the stream is gone before the next row rewrites the
            // same file.
            output_test_stream out(pattern_file("positions.txt", c.pattern));
            out << c.text;
            std::string const m = message(out.match_pattern());
            // Keeps the first line with its line break. Without any break, npos + 1 wraps to 0 and
            // the empty string fails the check.
            QUILL_TEST(m.substr(0, m.find('\n') + 1) == c.first_line);
        }
    }
}

QUILL_AUTO_TEST_CASE(pattern_shorter_than_text) {
    output_test_stream out(pattern_file("short.txt", "ab"));
    out << "abc";
    assertion_result const r = out.match_pattern();
    QUILL_TEST(!r);
    // The missing pattern character is reported as a real NUL. It has to be added as a string of
    // length one, since a literal converted from char const* would end there.
    std::string const nul(1, '\0');
    QUILL_TEST(message(r) == "Mismatch at position 2 (line 0, column 3): 'c' != '" + nul +
                                 "' :\n... abc ...\n... ab" + nul +
                                 " ...\n...   ~    (reference string shorter than current "
                                 "stream)\n");
}

QUILL_AUTO_TEST_CASE(several_mismatches_in_one_text) {
    // Differs from the text at index 1 ('X' for 'b') and index 15 ('Y' for 'p'). The part between
    // them matches, so two separate reports are expected in one message.
    output_test_stream out(pattern_file("two_errors.txt", "aXcdefghijklmnoYq"));
    out << "abcdefghijklmnopq";
    std::string const m = message(out.match_pattern());
    QUILL_TEST(m.find("Mismatch at position 1 ") == 0u);
    QUILL_TEST(m.find("Mismatch at position 15 ") != std::string::npos);
}

QUILL_AUTO_TEST_CASE(carriage_returns_by_mode) {
    std::string const file = pattern_file("crlf.txt", "a\r\nb\r\n");
    {
        output_test_stream text_mode(file);
        text_mode << "a\nb\n";
        // In the default text mode the carriage returns of the pattern are ignored.
        QUILL_TEST(text_mode.match_pattern());
    }
    {
        // The second argument still selects matching; the third one turns text mode off, so '\r'
        // has to be matched like any other character.
        output_test_stream binary_mode(file, true, false);
        binary_mode << "a\nb\n";
        std::string const m = message(binary_mode.match_pattern());
        QUILL_TEST(m.find("Mismatch at position 1 (line 0, column 2): '\\n' != '\\r' :\n") == 0u);
    }
    {
        output_test_stream binary_mode(file, true, false);
        binary_mode << "a\r\nb\r\n";
        QUILL_TEST(binary_mode.match_pattern());
    }
}

QUILL_AUTO_TEST_CASE(saving_mode) {
    std::string const file = "saved.txt";
    {
        // With false as the second argument match_pattern writes the text to the file instead of
        // comparing it, and successive calls append. The block closes the stream before the file
        // is read back.
        output_test_stream out(file, false);
        out << "first\n";
        QUILL_TEST(out.match_pattern());
        out << "second\n";
        QUILL_TEST(out.match_pattern());
    }
    QUILL_TEST(file_content(file) == "first\nsecond\n");
    // What was saved matches afterwards.
    output_test_stream again(file);
    // Both parts in one go: the file keeps no trace of where one save ended.
    again << "first\nsecond\n";
    QUILL_TEST(again.match_pattern());
}

QUILL_AUTO_TEST_CASE(no_pattern_file) {
    std::string logged;
    output_test_stream unnamed;
    {
        log_capture log;
        unnamed << "x";
        assertion_result const r = unnamed.match_pattern();
        // Taken before the check below, so that nothing the check logs can be mistaken for output
        // of the stream.
        logged = log.text();
        QUILL_TEST(message(r) == "Pattern file can't be opened!");
    }
    // A stream without a file name fails to match but logs nothing, unlike one whose file cannot
    // be opened.
    QUILL_TEST(logged.empty());
    // The other checks do not need the file.
    unnamed << "y";
    QUILL_TEST(unnamed.is_equal("y"));
}

QUILL_AUTO_TEST_CASE(pattern_file_that_cannot_be_opened) {
    struct {
        bool match;
        char const* logged;
    } const cases[] = {
        {true, "Can't open pattern file no_such_dir/p.txt for reading"},
        {false, "Can't open pattern file no_such_dir/p.txt for writing"},
    };
    for (auto const& c : cases) {
        std::string logged;
        {
            log_capture log;
            // The error is logged by the constructor, before any match. Opening a file does not
            // create its directory, so writing fails like reading.
            output_test_stream out("no_such_dir/p.txt", c.match);
            logged = log.text();
        }
        QUILL_TEST(logged == std::string("<Message file=\"quill.test framework\" line=\"0\">"
                                         "<![CDATA[") +
                                 c.logged + "]]></Message>");
        // A second stream, outside the capture, shows that the failed opening also makes each
        // match fail.
        output_test_stream out("no_such_dir/p.txt", c.match);
        out << "x";
        QUILL_TEST(message(out.match_pattern()) == "Pattern file can't be opened!");
    }
}

// A stream may normalise its text before it is matched or saved.
class upper_case_stream : public output_test_stream {
public:
    using output_test_stream::output_test_stream;

protected:
    // Changes the letters a to z alone and leaves the stored text as it is, since it works on a
    // copy.
    std::string get_stream_string_representation() const override {
        std::string text = output_test_stream::get_stream_string_representation();
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
};

QUILL_AUTO_TEST_CASE(normalised_representation) {
    upper_case_stream out(pattern_file("upper.txt", "ABC"));
    // Matches only because "abc" is turned into "ABC" before the comparison.
    out << "abc";
    QUILL_TEST(out.match_pattern());
}
