// The colouring rules, run against a fake console that records every call
// (the consoles of the test machines are pipes, where nothing is coloured).
#include "test/utils/console.hpp"

#include <quill/test/utils/setcolor.hpp>

#include "minitest.hpp"

#include <sstream>
#include <vector>

using namespace quill::unit_test;
using namespace quill::unit_test::utils;
using console::standard_stream;

namespace {

// Checks the colouring rules by replacing the console with an object that holds one attribute word
// and counts every call. The cases build color_scope values, apply them to the fake and inspect
// its current word, its list of writes and the cell where a scope saves the earlier attributes.
// Opening and closing scopes are linked only by that cell, so it must outlive both. The last case
// goes through the public stream interface instead.
struct fake_console final : console::device {
    bool attached(standard_stream) noexcept override {
        ++calls;
        return is_attached;
    }
    bool get_attributes(standard_stream, std::uint16_t& a) noexcept override {
        ++calls;
        a = current;
        return true;
    }
    void set_attributes(standard_stream, std::ostream&, std::uint16_t a) noexcept override {
        ++calls;
        current = a;
        written.push_back(a);
    }

    bool is_attached = true;
    std::uint16_t current = 0x0007;
    std::vector<std::uint16_t> written;
    int calls = 0;
};

// Fills the stream parameter only; the fake ignores it and records the attribute word instead.
std::ostringstream sink;

// Takes the scope by value, so the caller's object is not marked as saved; a case that inspects
// that flag calls console::apply directly.
void apply(fake_console& c, color_scope scope) {
    console::apply(standard_stream::output, sink, scope, c);
}

} // namespace

MINITEST_CASE(disabled_scopes_make_no_console_call) {
    fake_console c;
    std::uint16_t cell = 0;
    apply(c, color_scope(false, attr_bright, color_red, color_current, &cell));
    apply(c, color_scope::closing(false, &cell));
    // The count includes queries, so a disabled scope may not even ask whether a console is
    // attached.
    MINITEST_CHECK_EQUAL(c.calls, 0);
}

MINITEST_CASE(nothing_happens_without_a_console) {
    fake_console c;
    c.is_attached = false;
    apply(c, color_scope(true, attr_bright, color_red, color_current, nullptr));
    MINITEST_CHECK(c.written.empty());
}

MINITEST_CASE(closing_restores_the_attributes_before_opening) {
    fake_console c;
    c.current = 0x0017; // white on blue
    std::uint16_t cell = 0;
    color_scope open(true, attr_bright, color_red, color_current, &cell);
    apply(c, open);
    // Red is 4 and bright adds 8, so the low digit 7 becomes C while the background digit 1 stays.
    MINITEST_CHECK_EQUAL(c.current, 0x001C); // bright red, background kept
    MINITEST_CHECK_EQUAL(cell, 0x0017);
    apply(c, color_scope::closing(true, &cell));
    MINITEST_CHECK_EQUAL(c.current, 0x0017);
    // Closing also resets the cell to 0 after restoring the word.
    MINITEST_CHECK_EQUAL(cell, 0);
}

MINITEST_CASE(a_scope_saves_once) {
    fake_console c;
    std::uint16_t cell = 0;
    color_scope open(true, attr_bright, color_green, color_current, &cell);
    console::apply(standard_stream::error, sink, open, c);
    // By now the current word is bright green; saving again would overwrite the original 0x0007
    // and closing could not restore it.
    console::apply(standard_stream::error, sink, open, c);
    MINITEST_CHECK(open.saved);
    MINITEST_CHECK_EQUAL(cell, 0x0007);
}

MINITEST_CASE(colour_bits_and_attributes) {
    struct row {
        text_attr attr;
        text_color color;
        std::uint16_t current;
        // compose only computes the new word, so no fake is needed. For bright cyan on 0x74 the
        // low digit becomes 3 + 8 = B and the background 7 stays. attr_normal with the current
        // colour clears both high bits of 0x8F, giving 0x07.
        std::uint16_t result;
    } const rows[] = {
        {attr_normal, color_black, 0x07, 0x00},   {attr_normal, color_red, 0x07, 0x04},
        {attr_normal, color_green, 0x07, 0x02},   {attr_normal, color_yellow, 0x07, 0x06},
        {attr_normal, color_blue, 0x07, 0x01},    {attr_normal, color_magenta, 0x07, 0x05},
        {attr_normal, color_cyan, 0x07, 0x03},    {attr_normal, color_white, 0x00, 0x07},
        {attr_bright, color_current, 0x03, 0x0B}, {attr_underline, color_red, 0x07, 0x8004},
        {attr_normal, color_current, 0x8F, 0x07}, {attr_bright, color_cyan, 0x74, 0x7B},
    };
    for (row const& r : rows) {
        color_scope scope(true, r.attr, r.color, color_current, nullptr);
        MINITEST_CHECK_EQUAL(console::compose(scope, r.current), r.result);
    }
}

// Through the library: only the process's own standard streams are coloured.
MINITEST_CASE(other_streams_are_never_coloured) {
    std::ostringstream os;
    {
        // The inner block ends the object's life before the text is read, so output from its
        // destructor would be caught too.
        scoped_color colour(os, true, attr_bright, color_red);
        os << "text";
    }
    os << color_scope(true, attr_underline, color_blue, color_current, nullptr);
    MINITEST_CHECK_EQUAL(os.str(), "text");
}

MINITEST_MAIN()
