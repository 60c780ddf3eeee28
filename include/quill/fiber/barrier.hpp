// A reusable barrier for fibers: the count-th wait() of a cycle releases all
// waiters of the cycle and returns true; the others return false.
#ifndef QUILL_FIBER_BARRIER_HPP
#define QUILL_FIBER_BARRIER_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/condition_variable.hpp>
#include <quill/fiber/mutex.hpp>

#include <cstddef>

namespace quill::fibers {

// Lets `count` fibers wait for each other, again and again.
class QUILL_FIBERS_DECL barrier {
public:
    // fiber_error (invalid_argument) for a zero count.
    explicit barrier(std::size_t count);
    barrier(barrier const&) = delete;
    barrier& operator=(barrier const&) = delete;

    // Waits until `count` fibers have called wait(); true in exactly one of
    // them per cycle.
    bool wait();

private:
    std::size_t m_initial;
    std::size_t m_current;
    std::size_t m_cycle = 0;
    mutex m_mtx;
    condition_variable m_cond;
};

} // namespace quill::fibers

#endif
