// What a child process tells the parent through its channel: one record per
// event, a 32-bit size, a type byte and the fields (32- and 64-bit numbers
// little-endian, texts as a 32-bit size and the bytes). Both ends are this
// same executable, so the layout needs no version.
#ifndef QUILL_SRC_TEST_ISOLATION_RECORDS_HPP
#define QUILL_SRC_TEST_ISOLATION_RECORDS_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quill::unit_test::isolation {

enum class record : std::uint8_t {
    // A case begins: id, full name, standard output and error offsets.
    case_begin = 1,
    // A case ends: id, elapsed microseconds, run result, counts, offsets.
    case_end,
    // The case was not run: id, why (a fixture above it failed here).
    case_not_run,
    // The process is dying: failure code, reason, counts of the running case.
    last_words,
    // What the observers heard within a case.
    observed_assertion, // assertion_result
    observed_exception, // code, message, file, line, function
    observed_unit_aborted,
    observed_unit_timed_out,
    // What the log's formatters were told within a case.
    log_unit_aborted,
    log_unit_timed_out,
    log_exception_start, // checkpoint file, line, message; the exception
    log_exception_finish,
    log_entry_start, // file, line, level, kind
    log_entry_value, // text
    log_entry_finish,
    log_context_start,  // level
    log_context,        // level, text
    log_context_finish, // level
    // A death check's statement returned (or threw: the text says what).
    statement_returned,
    statement_threw,
    // A death check's process ran its case without reaching the statement.
    statement_not_reached,
};

// What a case counted, as its record in the results collector says.
struct case_counts {
    std::uint32_t passed = 0;
    std::uint32_t failed = 0;
    std::uint32_t warned = 0;
    std::uint32_t expected_failures = 0;
    bool aborted = false;
    bool timed_out = false;
    bool failed_overall() const noexcept {
        return failed > expected_failures || aborted || timed_out;
    }
};

// Builds records into a caller's buffer.
class record_writer {
public:
    explicit record_writer(std::string& out) : m_out(out) {}
    record_writer& begin(record type) {
        m_start = m_out.size();
        m_out.append(4, '\0');
        m_out.push_back(static_cast<char>(type));
        return *this;
    }
    record_writer& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    record_writer& u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        return u32(static_cast<std::uint32_t>(v >> 32));
    }
    record_writer& text(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        m_out.append(s.data(), s.size());
        return *this;
    }
    record_writer& counts(case_counts const& c) {
        u32(c.passed).u32(c.failed).u32(c.warned).u32(c.expected_failures);
        return u32((c.aborted ? 1u : 0u) | (c.timed_out ? 2u : 0u));
    }
    // Writes the size of the record begun last.
    void end() {
        std::uint32_t const size = static_cast<std::uint32_t>(m_out.size() - m_start - 4);
        for (int i = 0; i < 4; ++i)
            m_out[m_start + static_cast<std::size_t>(i)] =
                static_cast<char>((size >> (8 * i)) & 0xFF);
    }

private:
    std::string& m_out;
    std::size_t m_start = 0;
};

// Reads the fields of one record (its body after the size); a record cut
// short reads as zeros and empty texts, and sets `bad`.
class record_reader {
public:
    explicit record_reader(std::string_view body) : m_rest(body) {}
    record type() {
        if (m_rest.empty()) {
            bad = true;
            return record{};
        }
        auto const t = static_cast<record>(static_cast<unsigned char>(m_rest.front()));
        m_rest.remove_prefix(1);
        return t;
    }
    std::uint32_t u32() {
        if (m_rest.size() < 4) {
            bad = true;
            m_rest = {};
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(
                     static_cast<unsigned char>(m_rest[static_cast<std::size_t>(i)]))
                 << (8 * i);
        m_rest.remove_prefix(4);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t const low = u32();
        return low | (static_cast<std::uint64_t>(u32()) << 32);
    }
    std::string_view text() {
        std::uint32_t const n = u32();
        if (n > m_rest.size()) {
            bad = true;
            m_rest = {};
            return {};
        }
        std::string_view const s = m_rest.substr(0, n);
        m_rest.remove_prefix(n);
        return s;
    }
    case_counts counts() {
        case_counts c;
        c.passed = u32();
        c.failed = u32();
        c.warned = u32();
        c.expected_failures = u32();
        std::uint32_t const flags = u32();
        c.aborted = (flags & 1u) != 0;
        c.timed_out = (flags & 2u) != 0;
        return c;
    }

    bool bad = false;

private:
    std::string_view m_rest;
};

// Splits a stream of records: each complete record's body in turn.
class record_splitter {
public:
    void add(char const* data, std::size_t size) { m_pending.append(data, size); }
    // The next complete record's body, or false when none is whole yet.
    bool next(std::string& body) {
        if (m_pending.size() - m_at < 4)
            return compact();
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(
                        static_cast<unsigned char>(m_pending[m_at + static_cast<std::size_t>(i)]))
                    << (8 * i);
        if (m_pending.size() - m_at - 4 < size)
            return compact();
        body.assign(m_pending, m_at + 4, size);
        m_at += 4 + size;
        return true;
    }
    bool empty() const noexcept { return m_pending.size() == m_at; }

private:
    bool compact() {
        m_pending.erase(0, m_at);
        m_at = 0;
        return false;
    }
    std::string m_pending;
    std::size_t m_at = 0;
};

} // namespace quill::unit_test::isolation

#endif
