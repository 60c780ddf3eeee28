// Help texts wrap at 80 columns after their prefix.
#include "minitest.hpp"

#include <quill/runtime/parameter.hpp>

#include <sstream>
#include <string>

namespace rt = quill::runtime;

namespace {

// The help paragraph as write_help prints it (prefix of two blanks).
std::string help_of(std::string const& text) {
    rt::option flag("f", "", "", text);
    std::ostringstream os;
    flag.write_help(os, "", false);
    std::string const out = os.str();
    std::string const head = "  f\n\n";
    // The heading is removed by its length, five characters. That fits because this option has no
    // description and no identifiers, so the blank line follows the name directly.
    return out.substr(head.size());
}

} // namespace

MINITEST_CASE(short_text_is_one_line_without_newline) {
    // The two leading blanks of the result are the prefix; those of the text are dropped, while
    // its trailing blank is kept.
    MINITEST_CHECK_EQUAL(help_of("  Produces color output. "),
                         std::string("  Produces color output. "));
    // Nothing but white space yields no line at all, not even the prefix.
    MINITEST_CHECK_EQUAL(help_of(" \t\n"), std::string());
}

MINITEST_CASE(long_text_breaks_at_the_last_blank_within_reach) {
    // The text has 93 characters, so it must break. The only blank within the first 80 is at index
    // 70; it is replaced by the line break, and the later blank before "c" stays.
    std::string const words = std::string(70, 'a') + " " + std::string(20, 'b') + " c";
    MINITEST_CHECK_EQUAL(help_of(words),
                         "  " + std::string(70, 'a') + "\n  " + std::string(20, 'b') + " c");
    // Exactly 80 characters fit on one line.
    std::string const exact = std::string(79, 'a') + "b";
    MINITEST_CHECK_EQUAL(help_of(exact), "  " + exact);
}

MINITEST_CASE(a_word_longer_than_the_line_is_cut) {
    std::string const word = std::string(100, 'w');
    // With no blank to break at, the word is split 80 + 20. The prefix is not counted in the 80.
    MINITEST_CHECK_EQUAL(help_of(word),
                         "  " + std::string(80, 'w') + "\n  " + std::string(20, 'w'));
}

MINITEST_MAIN()
