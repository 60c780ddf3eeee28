// GoogleTest's ninth sample, written again: an event listener appended to
// the listeners becomes an observer registered with the framework. This one
// counts the checks and writes the counts when the run ends.
#include <quill/test/unit_test.hpp>

#include <iostream>

namespace ut = quill::unit_test;

namespace {

// A global configuration is an observer that registers itself when it is
// built and deregisters when it is destroyed: a static one hears the whole run.
class check_counter : public ut::global_configuration {
public:
    void assertion_result(ut::assertion_result result) override {
        if (result == ut::assertion_failed)
            ++m_failed;
        else if (result == ut::assertion_passed)
            ++m_passed;
    }
    void test_finish() override {
        std::cout << "observer: " << m_passed << " checks passed, " << m_failed << " failed"
                  << std::endl;
    }

private:
    unsigned m_passed = 0;
    unsigned m_failed = 0;
};

check_counter counter;

} // namespace
