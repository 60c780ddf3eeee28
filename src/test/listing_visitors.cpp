/*
 * Writes the test tree as indented text or as a DOT graph while a traversal calls the visitors.
 * Both reporters deal with a suite in test_suite_start, before its children, and test_suite_finish
 * takes back the indent or closes the braces, so starts and finishes have to come in matching
 * pairs.
 */
#include "test/listing_visitors.hpp"

#include <quill/test/framework.hpp>

#include <string_view>

namespace quill::unit_test::ut_detail {

namespace {

bool is_master(test_unit const& tu) {
    return tu.id == framework::master_test_suite().id;
}

// DOT reads a backslash and a quote specially in every label, and the record
// shape also gives braces, bars and angle brackets a meaning (fields, ports),
// so names such as "std_vector<int>" are written with those escaped.
struct dot_text {
    std::string_view text;
    bool record;
};

// For example, vec<int> in a record becomes vec\<int\>, while outside a record only quotes and
// backslashes are escaped.
std::ostream& operator<<(std::ostream& os, dot_text const& t) {
    for (char const c : t.text) {
        bool const special =
            c == '\\' || c == '"' ||
            (t.record && (c == '{' || c == '}' || c == '|' || c == '<' || c == '>'));
        if (special)
            os << '\\';
        os << c;
    }
    return os;
}

} // namespace

// The indent starts at -4, so the outermost suite prints nothing and only raises it to 0; its
// children then start in column 0.
bool hrf_content_reporter::test_suite_start(test_suite const& ts) {
    if (m_indent >= 0)
        report_test_unit(ts);
    m_indent += 4;
    return true;
}

// Needs an enclosing suite to have started, as the cast would turn a negative indent into a huge
// length.
void hrf_content_reporter::report_test_unit(test_unit const& tu) {
    m_os << std::string(static_cast<std::size_t>(m_indent), ' ') << tu.name
         << (tu.default_state == state_enabled ? '*' : ' ');
    if (!tu.description.empty())
        m_os << ": " << tu.description;
    m_os << '\n';
}

bool dot_content_reporter::test_suite_start(test_suite const& ts) {
    if (is_master(ts))
        m_os << "digraph G {rankdir=LR;\n";
    report_test_unit(ts);
    m_os << "{\n";
    return true;
}

// The master suite opened both the digraph and its own group, so it needs two closing braces.
void dot_content_reporter::test_suite_finish(test_suite const& ts) {
    m_os << "}\n";
    if (is_master(ts))
        m_os << "}\n";
}

void dot_content_reporter::report_test_unit(test_unit const& tu) {
    bool const master = is_master(tu);
    m_os << "tu" << tu.id;
    m_os << (master ? "[shape=ellipse,peripheries=2" : "[shape=Mrecord");
    m_os << ",fontname=Helvetica";
    m_os << (tu.default_state == state_enabled ? ",color=green" : ",color=yellow");
    m_os << ",label=\"" << dot_text{tu.name, !master};
    if (master) {
        m_os << "\"];\n";
    } else {
        m_os << '|' << dot_text{std::string_view(tu.file.begin(), tu.file.size()), true} << '('
             << tu.line << ')';
        if (tu.timeout != 0)
            m_os << "|timeout=" << tu.timeout;
        if (tu.expected_failures != 0)
            m_os << "|expected failures=" << tu.expected_failures;
        if (!tu.labels.empty()) {
            m_os << "|labels:";
            for (std::string const& label : tu.labels)
                m_os << " @" << dot_text{label, true};
        }
        m_os << "\"];\n";
        m_os << "tu" << tu.parent_id << " -> tu" << tu.id << ";\n";
    }
    // An edge may name a unit that is listed later, as DOT creates a node on its first mention.
    for (unit_id dep : tu.dependencies)
        m_os << "tu" << tu.id << " -> tu" << dep << "[color=red,style=dotted,constraint=false];\n";
}

} // namespace quill::unit_test::ut_detail
