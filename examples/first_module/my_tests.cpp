// A first test module: one source file, its own main from the framework.
#define QUILL_TEST_MODULE my_tests
#include <quill/test/unit_test.hpp>

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>

// The code under test.
static std::size_t count_words(std::string const& text) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string word; in >> word;)
        ++n;
    return n;
}

static int parse_percent(std::string const& text) {
    int const value = std::stoi(text);
    if (value < 0 || value > 100)
        throw std::out_of_range("not a percentage: " + text);
    return value;
}

QUILL_AUTO_TEST_SUITE(word_count)

QUILL_AUTO_TEST_CASE(counts_words) {
    QUILL_CHECK_EQUAL(count_words("one two  three"), 3u);
}

QUILL_AUTO_TEST_CASE(empty_text_has_no_words) {
    QUILL_CHECK_EQUAL(count_words(""), 0u);
    QUILL_CHECK_EQUAL(count_words(" \t\n"), 0u);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(percent)

QUILL_AUTO_TEST_CASE(reads_a_percentage) {
    QUILL_REQUIRE_NO_THROW(parse_percent("42"));
    QUILL_CHECK_EQUAL(parse_percent("42"), 42);
}

QUILL_AUTO_TEST_CASE(refuses_out_of_range) {
    QUILL_CHECK_THROW(parse_percent("101"), std::out_of_range);
    QUILL_CHECK_THROW(parse_percent("many"), std::invalid_argument);
}

QUILL_AUTO_TEST_SUITE_END()
