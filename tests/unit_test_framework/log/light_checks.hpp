// The cases of light_checks.cpp, run by light_checks_module.cpp.
#ifndef QUILL_TESTS_LIGHT_CHECKS_HPP
#define QUILL_TESTS_LIGHT_CHECKS_HPP

void light_values();
void light_tools();

#endif
