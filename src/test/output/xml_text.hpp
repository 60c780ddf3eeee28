// Writing outside text (unit names, messages, exception texts) into the XML
// documents of the log and the report so that they stay well formed.
//
// Characters XML 1.0 cannot carry at all, not even as character references
// (the C0 controls other than tab, line feed and carriage return, U+FFFE,
// U+FFFF), and bytes that are not part of well-formed UTF-8 are written as
// the four characters \xHH (upper-case hexadecimal). Everything else is
// written as it is, apart from the entities of attribute values.
#ifndef QUILL_SRC_TEST_XML_XML_TEXT_HPP
#define QUILL_SRC_TEST_XML_XML_TEXT_HPP

#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <ostream>

namespace quill::unit_test::xml {

// An attribute value: < > & ' " become &lt; &gt; &amp; &apos; &quot;.
void write_attribute(std::ostream& os, cstring text);

// The content of CDATA sections that the caller opens and closes. Every
// "]]>" is split into two sections, "...]]" "]]><![CDATA[" ">...", also when
// its characters arrive in different calls, so one writer follows one
// section and its continuations.
class cdata_writer {
public:
    // For a newly opened section.
    cdata_writer() noexcept = default;
    // To go on where a writer that had written `brackets()` left off.
    explicit cdata_writer(unsigned brackets) noexcept : m_brackets(brackets) {}

    void write(std::ostream& os, cstring text);
    unsigned brackets() const noexcept { return m_brackets; }

private:
    // Closing brackets at the end of what was written, counted up to two.
    unsigned m_brackets = 0;
};

// One CDATA content written on its own.
inline void write_cdata(std::ostream& os, cstring text) {
    cdata_writer writer;
    writer.write(os, text);
}

} // namespace quill::unit_test::xml

#endif
