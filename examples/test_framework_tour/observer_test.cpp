// An observer of the run: it counts the assertions by outcome. A global
// fixture registers it for the run and prints the counts at its end.
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

#include <iostream>

namespace ut = quill::unit_test;

// [observer]
class assertion_counter : public ut::test_observer {
public:
    void assertion_result(ut::assertion_result result) override {
        ++counts[result]; // assertion_failed, assertion_passed, assertion_warned
    }
    // Starts are delivered in ascending priority, finishes in descending:
    // the log has 2, the results collector 3, the progress monitor 4.
    int priority() override { return 5; }

    unsigned counts[3] = {};
};

// The framework keeps a reference: the observer must outlive its
// registration. A global fixture is set up before the first test unit starts
// and torn down after the last one has finished.
struct count_assertions {
    count_assertions() { ut::framework::register_observer(counter); }
    ~count_assertions() {
        ut::framework::deregister_observer(counter);
        std::cout << "assertions: " << counter.counts[ut::assertion_passed] << " passed, "
                  << counter.counts[ut::assertion_failed] << " failed, "
                  << counter.counts[ut::assertion_warned] << " warned\n";
    }
    assertion_counter counter;
};
QUILL_GLOBAL_FIXTURE(count_assertions);
// [observer]
