// The text a value shows in the log, as a check would print it.
#ifndef QUILL_TESTS_PRINTED_HPP
#define QUILL_TESTS_PRINTED_HPP

#include <quill/test/tools/detail/print_helper.hpp>

#include <sstream>
#include <string>

template <class T>
std::string printed(T const& value) {
    std::ostringstream os;
    os << quill::test_tools::tt_detail::print_helper(value);
    return os.str();
}

#endif
