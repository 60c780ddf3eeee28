// A stack for the contexts of a test: heap memory the test owns, like the
// stacks the fiber library hands to make_fcontext.
#ifndef QUILL_TESTS_CONTEXT_TEST_STACK_HPP
#define QUILL_TESTS_CONTEXT_TEST_STACK_HPP

#include <quill/context/fcontext.hpp>
#include <quill/context/stack_traits.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(_WIN32)
#include "context/platform/win32/saved_frame.hpp"
#else
#include "context/platform/posix/saved_frame.hpp"
#endif

namespace ctx = quill::context;
using ctx::fcontext_t;
using ctx::fcontext_transfer;

// Owns the memory its contexts run on, so it must outlive their last switch. Destroying it frees
// the bytes without unwinding frames of a context still suspended there.
class test_stack {
public:
    explicit test_stack(std::size_t size = ctx::stack_traits::default_size())
        : size_(size), memory_(new unsigned char[size]) {}

    unsigned char* bottom() const { return memory_.get(); }
    unsigned char* top() const { return memory_.get() + size_; }
    std::size_t size() const { return size_; }
    // The range is half open: the bottom byte is inside, top() is not. Integers are compared
    // because ordering unrelated pointers is unspecified.
    bool holds(void const* p) const {
        auto const at = reinterpret_cast<std::uintptr_t>(p);
        return at >= reinterpret_cast<std::uintptr_t>(bottom()) &&
               at < reinterpret_cast<std::uintptr_t>(top());
    }

    // Each call builds its frame at the same top, so a second call overwrites the first context's.
    fcontext_t make(ctx::fcontext_entry fn) const { return ctx::make_fcontext(top(), size_, fn); }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> memory_;
};

// Carries a number in the data pointer; the result must not be dereferenced, only turned back with
// as_value.
inline void* as_data(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}
inline std::uintptr_t as_value(void* data) {
    return reinterpret_cast<std::uintptr_t>(data);
}

#endif
