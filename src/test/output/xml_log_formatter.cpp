/*
 * Turns the events of a test run into XML, written to the stream piece by piece as they arrive.
 * Start methods leave their element open and the matching finish methods close it, so the output
 * is well formed only when calls are properly nested. A log entry spans several calls:
 * log_entry_start opens a tag and a CDATA section, log_entry_value appends to it, and the first
 * context or the finish ends the section. The m_ members carry that state between calls, so a
 * formatter can follow only one entry at a time.
 */
#include <quill/test/output/xml_log_formatter.hpp>

#include <quill/detail/build_info.hpp>
#include <quill/test/execution_monitor.hpp>
#include <quill/test/tree/test_unit.hpp>

#include "test/output/xml_text.hpp"

#include <ostream>

namespace quill::unit_test::output {

namespace {

cstring unit_element(test_unit const& tu) {
    return tu.type == type_case ? cstring("TestCase") : cstring("TestSuite");
}

// Fatal errors leave the switch to share the last return with values outside the enumerators, so
// every entry gets a tag name.
cstring entry_element(unit_test_log_formatter::log_entry_types kind) {
    switch (kind) {
    case unit_test_log_formatter::entry_info:
        return "Info";
    case unit_test_log_formatter::entry_message:
        return "Message";
    case unit_test_log_formatter::entry_warning:
        return "Warning";
    case unit_test_log_formatter::entry_error:
        return "Error";
    case unit_test_log_formatter::entry_fatal_error:
        break;
    }
    return "FatalError";
}

// ` name="value"` with the value escaped.
void write_attribute(std::ostream& os, char const* name, cstring value) {
    os << ' ' << name << "=\"";
    xml::write_attribute(os, value);
    os << '"';
}

void write_cdata_section(std::ostream& os, cstring text) {
    os << "<![CDATA[";
    xml::write_cdata(os, text);
    os << "]]>";
}

} // namespace

void xml_log_formatter::log_start(std::ostream& os, unsigned long) {
    os << "<TestLog>";
}

void xml_log_formatter::log_finish(std::ostream& os) {
    os << "</TestLog>";
}

void xml_log_formatter::log_build_info(std::ostream& os, bool log_build_info) {
    if (!log_build_info)
        return;
    os << "<BuildInfo platform=\"" QUILL_PLATFORM_NAME "\" compiler=\"" QUILL_COMPILER_NAME
          "\" stl=\"" QUILL_STDLIB_NAME "\" quill=\""
       << QUILL_VERSION_MAJOR << '.' << QUILL_VERSION_MINOR << '.' << QUILL_VERSION_PATCH << "\"/>";
}

void xml_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    os << '<' << unit_element(tu);
    write_attribute(os, "name", tu.name);
    // A line number means nothing without its file, so both attributes are left out together.
    if (!tu.file.empty()) {
        write_attribute(os, "file", tu.file);
        os << " line=\"" << tu.line << '"';
    }
    os << '>';
}

void xml_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu,
                                         unsigned long elapsed) {
    if (tu.type == type_case)
        os << "<TestingTime>" << elapsed << "</TestingTime>";
    os << "</" << unit_element(tu) << '>';
}

// The element closes itself here, so a test_unit_finish for the same unit would add an unmatched
// closing tag.
void xml_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu, cstring reason) {
    os << '<' << unit_element(tu);
    write_attribute(os, "name", tu.name);
    os << " skipped=\"yes\"";
    write_attribute(os, "reason", reason);
    os << "/>";
}

// Exception stays open on return, after the optional checkpoint, so that context frames can still
// be nested in it before log_exception_finish.
void xml_log_formatter::log_exception_start(std::ostream& os, log_checkpoint_data const& checkpoint,
                                            execution_exception const& ex) {
    execution_exception::location const& origin = ex.origin();
    os << "<Exception";
    write_attribute(os, "file", origin.file);
    os << " line=\"" << origin.line << '"';
    if (!origin.function.empty())
        write_attribute(os, "function", origin.function);
    os << '>';
    write_cdata_section(os, ex.message());
    if (!checkpoint.m_file_name.empty()) {
        os << "<LastCheckpoint";
        write_attribute(os, "file", checkpoint.m_file_name);
        os << " line=\"" << checkpoint.m_line << "\">";
        write_cdata_section(os, checkpoint.m_message);
        os << "</LastCheckpoint>";
    }
}

void xml_log_formatter::log_exception_finish(std::ostream& os) {
    os << "</Exception>";
}

void xml_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                        log_entry_types kind) {
    m_curr_tag = entry_element(kind);
    os << '<' << m_curr_tag;
    write_attribute(os, "file", entry.m_file_name);
    os << " line=\"" << entry.m_line << "\"><![CDATA[";
    // Both members describe the section just opened; a bracket count left from the previous entry
    // could split this one needlessly.
    m_value_closed = false;
    m_value_brackets = 0;
}

void xml_log_formatter::log_entry_value(std::ostream& os, cstring value) {
    // The writer lives for one call only, so the count is handed in and saved again. If one value
    // ends in "]]" and the next begins with ">", the restored count of 2 still gets the pair
    // split.
    xml::cdata_writer writer(m_value_brackets);
    writer.write(os, value);
    m_value_brackets = writer.brackets();
}

void xml_log_formatter::log_entry_finish(std::ostream& os) {
    if (!m_value_closed) {
        os << "]]>";
        m_value_closed = true;
    }
    os << "</" << m_curr_tag << '>';
    m_curr_tag.clear();
}

void xml_log_formatter::entry_context_start(std::ostream& os, log_level) {
    // Context elements inside an open CDATA section would be read as plain text, so the section
    // ends first. The flag then keeps log_entry_finish from writing a second "]]>", which also
    // means that values must come before the context.
    if (!m_value_closed) {
        os << "]]>";
        m_value_closed = true;
    }
    os << "<Context>";
}

void xml_log_formatter::log_entry_context(std::ostream& os, log_level, cstring context) {
    os << "<Frame>";
    write_cdata_section(os, context);
    os << "</Frame>";
}

void xml_log_formatter::entry_context_finish(std::ostream& os, log_level) {
    os << "</Context>";
}

} // namespace quill::unit_test::output
