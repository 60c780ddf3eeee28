// quill::context::fiber: a suspended machine context, owned. It is empty
// while the context it named runs. Destroying or overwriting a non-empty one
// unwinds that context: a forced_unwind exception is thrown on its stack, its
// destructors run, and it ends by switching back to the one that ordered it.
#ifndef QUILL_FIBER_DETAIL_CONTINUATION_HPP
#define QUILL_FIBER_DETAIL_CONTINUATION_HPP

#include <quill/context/fcontext.hpp>
#include <quill/detail/config.hpp>

#include <cstddef>
#include <utility>

// Sanitizer builds tell the sanitizers about every switch; a continuation
// then also names the stack it resumes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILL_FIBERS_ANNOTATED_SWITCHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUILL_FIBERS_ANNOTATED_SWITCHES 1
#endif
#endif

namespace quill::fibers::detail {

#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
// What the sanitizers know of one context: its ThreadSanitizer fiber and the
// bounds of its stack (zero until first learned, for a thread's own stack).
struct switch_identity {
    void* tsan_fiber = nullptr;
    void const* stack_bottom = nullptr;
    std::size_t stack_size = 0;
};
#endif

struct continuation_access;

} // namespace quill::fibers::detail

namespace quill::context {

namespace detail {

// Thrown on a context's stack to unwind it; carries the context to return to.
struct forced_unwind {
    fcontext_t from = nullptr;
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    ::quill::fibers::detail::switch_identity* identity = nullptr;
#endif
};

} // namespace detail

class QUILL_FIBERS_DECL fiber {
public:
    fiber() noexcept = default;
    ~fiber() {
        if (m_fctx)
            unwind_();
    }

    fiber(fiber&& other) noexcept
        : m_fctx(std::exchange(other.m_fctx, nullptr))
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
          ,
          m_identity(std::exchange(other.m_identity, nullptr))
#endif
    {
    }
    fiber& operator=(fiber&& other) noexcept {
        if (this != &other) {
            fiber taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    fiber(fiber const&) = delete;
    fiber& operator=(fiber const&) = delete;

    // Switches to the context; returns the one that later switches back.
    fiber resume() &&;

    explicit operator bool() const noexcept {
        return m_fctx != nullptr;
    }
    bool operator!() const noexcept {
        return m_fctx == nullptr;
    }

    void swap(fiber& other) noexcept {
        std::swap(m_fctx, other.m_fctx);
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
        std::swap(m_identity, other.m_identity);
#endif
    }

private:
    friend struct ::quill::fibers::detail::continuation_access;

    void unwind_() noexcept;

    fcontext_t m_fctx = nullptr;
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    ::quill::fibers::detail::switch_identity* m_identity = nullptr;
#endif
};

inline void swap(fiber& a, fiber& b) noexcept {
    a.swap(b);
}

} // namespace quill::context

#endif
