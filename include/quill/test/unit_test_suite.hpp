// Declaring test cases, suites, fixtures and decorators.
#ifndef QUILL_TEST_UNIT_TEST_SUITE_HPP
#define QUILL_TEST_UNIT_TEST_SUITE_HPP

#endif
