// A second file of the declaration test: it reopens a suite of the first.
#include <quill/test/unit_test_suite.hpp>

#include <string>
#include <vector>

std::vector<std::string>& declaration_log();

QUILL_AUTO_TEST_SUITE(shared)

QUILL_AUTO_TEST_CASE(from_second_file) {
    declaration_log().push_back("shared/from_second_file");
}

QUILL_AUTO_TEST_SUITE_END()
