// The module side: QUILL_TEST_MODULE generates main.
#ifndef QUILL_TEST_UNIT_TEST_MODULE_HPP
#define QUILL_TEST_UNIT_TEST_MODULE_HPP

#endif
