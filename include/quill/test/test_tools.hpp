// The checking macros.
#ifndef QUILL_TEST_TEST_TOOLS_HPP
#define QUILL_TEST_TEST_TOOLS_HPP

#endif
