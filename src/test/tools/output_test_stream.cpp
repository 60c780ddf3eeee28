/*
 * Captures what is written to a stream and checks it by length, by value or against a pattern
 * file, which it can also write from the output. Each check first calls sync() to copy the
 * stream's text into captured_text, builds its result from that copy and then, if asked, flushes
 * both. match_pattern either saves the text or gives it to a pattern_matcher, which compares
 * character by character and, after a mismatch, reports it and picks the offset to go on with. The
 * pattern file stays open between calls, so a later match continues where the previous one stopped
 * reading.
 */
#include <quill/test/tools/output_test_stream.hpp>

#include <quill/test/unit_test_log.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace quill::test_tools {

struct output_test_stream::output_test_stream_state {
    std::fstream pattern_file;
    // True compares with the pattern file, false writes to it.
    bool match_mode = true;
    // Governs both the open mode of the file and whether the matcher passes over carriage returns.
    bool text_mode = true;
    // The stream's text as of the last sync(); later output is missing from it until the next one.
    std::string captured_text;
};

namespace {

// Carriage returns and line feeds shown as \r and \n.
void write_escaped(std::ostream& os, char c) {
    if (c == '\r')
        os << "\\r";
    else if (c == '\n')
        os << "\\n";
    else
        os << c;
}

void write_escaped(std::ostream& os, std::string const& text) {
    for (char c : text)
        write_escaped(os, c);
}

// Must agree with write_escaped, or the marks under a mismatch no longer line up with the text.
std::size_t escaped_length(char c) {
    return c == '\r' || c == '\n' ? 2 : 1;
}

std::size_t escaped_length(std::string const& text) {
    std::size_t length = 0;
    for (char c : text)
        length += escaped_length(c);
    return length;
}

// The comparison of one match_pattern call with the pattern file.
class pattern_matcher {
public:
    // Keeps references to the file and the text, so both must outlive the matcher.
    pattern_matcher(std::fstream& file, bool text_mode, std::string const& text)
        : m_file(file), m_text_mode(text_mode), m_text(text) {}

    // Pattern position m_n corresponds to text position m_n + m_offset. The loop ends when the
    // text is used up; pattern characters beyond that stay unread for the next call.
    void run(assertion_result& result) {
        // Signed, because m_offset is negative once the pattern has run ahead of the text.
        auto const length = static_cast<std::int64_t>(m_text.size());
        while (static_cast<std::int64_t>(m_n) + m_offset < length) {
            char const c = read();
            // The first 11 characters are appended; after that slot m_n % 11 is overwritten, so a
            // run without mismatches keeps the current character and the ten before it.
            if (m_recent.size() > 10)
                m_recent[m_n % m_recent.size()] = c;
            else
                m_recent.push_back(c);
            std::size_t const i = m_n + static_cast<std::size_t>(m_offset);
            // The file state is tested first, since the NUL of a failed read could equal a NUL in
            // the text.
            if (!m_file.fail() && !m_file.eof() && m_text[i] == c) {
                ++m_n;
                continue;
            }
            result = false;
            report_mismatch(result.message().stream(), i, c);
            if (m_file.eof())
                break;
            resynchronise();
        }
    }

private:
    // The next pattern character; in text mode carriage returns are passed
    // over. NUL when nothing could be read.
    char read() {
        char c = '\0';
        char r;
        if (m_file.get(r))
            c = r;
        // The state tests end the loop when a read fails after a carriage return; c would
        // otherwise stay '\r' for good.
        while (m_text_mode && c == '\r' && !m_file.fail() && !m_file.eof()) {
            if (m_file.get(r))
                c = r;
        }
        return c;
    }

    // Besides writing the report, this reads on in the pattern file and sets m_piece, m_pa and
    // m_pb, which resynchronise() needs afterwards.
    void report_mismatch(std::ostream& os, std::size_t i, char c) {
        std::size_t const after_length = std::min<std::size_t>(m_text.size() - i, 10);
        std::size_t const line = static_cast<std::size_t>(
            std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
        std::size_t const last_line_feed = i == 0 ? std::string::npos : m_text.rfind('\n', i - 1);
        std::size_t const column = last_line_feed == std::string::npos ? i + 1 : i - last_line_feed;

        os << "Mismatch at position " << m_n << " (line " << line << ", column " << column
           << "): '";
        write_escaped(os, m_text[i]);
        os << "' != '";
        write_escaped(os, c);
        os << "' :\n";

        std::size_t const before_length = std::min<std::size_t>(i, 10);
        std::string const before = m_text.substr(i - before_length, before_length);
        std::string const after = m_text.substr(i, after_length);
        os << "... ";
        write_escaped(os, before);
        write_escaped(os, after);
        os << " ...\n... ";
        // Once the ring is full, the slot after m_n holds the oldest character. The walk ends at
        // m_n itself, the mismatched character, so the characters read next continue the line.
        for (std::size_t k = 0; k < m_recent.size(); ++k)
            write_escaped(os, m_recent[(m_n + 1 + k) % m_recent.size()]);

        // The pattern characters that stand where the text goes on.
        m_piece.assign(1, c);
        // Reads no more pattern than the text has left, up to ten characters with c included.
        for (std::size_t k = 1; k < after_length; ++k) {
            char const next = read();
            if (m_file.fail() || m_file.eof())
                break;
            write_escaped(os, next);
            m_piece.push_back(next);
        }

        align(after);

        os << " ...\n... " << std::string(escaped_length(before), ' ') << '~';
        std::size_t const marks = std::max(m_pa, m_pb);
        // The marks span the part skipped before the common run. The side with the shorter skip
        // stays at its last index through std::min, and the wider of the two characters sets the
        // width, as an escaped one takes two columns.
        for (std::size_t t = 1; t < marks; ++t) {
            std::size_t const width = std::max(escaped_length(m_piece[std::min(m_pa, t)]),
                                               escaped_length(after[std::min(m_pb, t)]));
            os << std::string(width, '~');
        }
        if (m_file.eof())
            os << "    (reference string shorter than current stream)";
        os << '\n';
    }

    // The longest run that the piece and the text after the mismatch have in
    // common, and where it starts in each.
    void align(std::string const& after) {
        std::size_t best = 0;
        m_pa = 0;
        m_pb = 0;
        // For the piece "xbcd" and the text "bcde" the run "bcd" gives m_pa = 1 and m_pb = 0. With
        // nothing in common both stay 0.
        for (std::size_t a = 0; a < m_piece.size(); ++a) {
            for (std::size_t b = m_pb; b < after.size(); ++b) {
                std::size_t const m = std::min(after.size() - b, m_piece.size() - a);
                // m shrinks as b grows, so no later b can beat the best run either.
                if (m < best)
                    break;
                std::size_t l = 0;
                while (l < m && m_piece[a + l] == after[b + l])
                    ++l;
                if (l > best) {
                    best = l;
                    m_pa = a;
                    m_pb = b;
                }
            }
        }
    }

    // The whole piece has been read from the file, so m_n moves past all of it and the offset
    // takes up the shift. With m_pa = 1, m_pb = 0 and a piece of 4, the text moves on by 3. As
    // m_pa is less than the piece's size, the text position grows by at least 1 and run() ends.
    void resynchronise() {
        // The piece's first character is already in the ring, put there by run().
        for (std::size_t k = 0; k + 1 < m_piece.size(); ++k)
            m_recent[(m_n + 1 + k) % m_recent.size()] = m_piece[k + 1];
        m_offset += static_cast<std::int32_t>(m_pb) - static_cast<std::int32_t>(m_pa);
        m_n += m_piece.size();
    }

    std::fstream& m_file;
    bool m_text_mode;
    std::string const& m_text;
    std::size_t m_n = 0;
    std::int32_t m_offset = 0;
    std::vector<char> m_recent;
    std::string m_piece;
    std::size_t m_pa = 0;
    std::size_t m_pb = 0;
};

} // namespace

output_test_stream::output_test_stream(cstring pattern_file_name, bool match_or_save,
                                       bool text_or_binary)
    : m_state(std::make_unique<output_test_stream_state>()) {
    if (!pattern_file_name.empty()) {
        // Opening for output alone empties an existing file.
        std::ios_base::openmode mode = match_or_save ? std::ios_base::in : std::ios_base::out;
        if (!text_or_binary)
            mode |= std::ios_base::binary;
        m_state->pattern_file.open(pattern_file_name.str(), mode);
        // A failure is only logged here; match_pattern later turns it into a failed result.
        if (!m_state->pattern_file.is_open()) {
            std::string const text = "Can't open pattern file " + pattern_file_name.str() +
                                     " for " + (match_or_save ? "reading" : "writing");
            unit_test::unit_test_log_t::instance()
                << unit_test::log::begin("quill.test framework", 0) << unit_test::level_message
                << cstring(text) << unit_test::log::end();
        }
    }
    m_state->match_mode = match_or_save;
    m_state->text_mode = text_or_binary;
}

// Defined here because the state type is complete only in this source.
output_test_stream::~output_test_stream() = default;

assertion_result output_test_stream::is_empty(bool flush_stream) {
    sync();
    assertion_result result(m_state->captured_text.empty());
    // The message must be written before flush() empties captured_text.
    if (!result)
        result.message() << "Output content: \"" << m_state->captured_text << '"';
    if (flush_stream)
        flush();
    return result;
}

assertion_result output_test_stream::check_length(std::size_t length_, bool flush_stream) {
    sync();
    assertion_result result(m_state->captured_text.size() == length_);
    if (!result)
        result.message() << "Output content: \"" << m_state->captured_text << '"';
    if (flush_stream)
        flush();
    return result;
}

assertion_result output_test_stream::is_equal(cstring arg_, bool flush_stream) {
    sync();
    assertion_result result(cstring(m_state->captured_text) == arg_);
    if (!result)
        result.message() << "Output content: \"" << m_state->captured_text << '"';
    if (flush_stream)
        flush();
    return result;
}

assertion_result output_test_stream::match_pattern(bool flush_stream) {
    sync();
    assertion_result result(true);
    std::string const text = get_stream_string_representation();
    if (!m_state->pattern_file.is_open()) {
        result = false;
        result.message() << "Pattern file can't be opened!";
    } else if (!m_state->match_mode) {
        m_state->pattern_file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Brings the saved text to the file at each call instead of when the stream closes.
        m_state->pattern_file.flush();
    } else {
        pattern_matcher(m_state->pattern_file, m_state->text_mode, text).run(result);
    }
    if (flush_stream)
        flush();
    return result;
}

// Discards the text, unlike std::ostream::flush, which passes it on.
void output_test_stream::flush() {
    m_state->captured_text.clear();
    str(std::string());
}

std::string output_test_stream::get_stream_string_representation() const {
    return m_state->captured_text;
}

void output_test_stream::sync() {
    m_state->captured_text = str();
}

std::size_t output_test_stream::length() {
    sync();
    return m_state->captured_text.size();
}

} // namespace quill::test_tools
