// fiber_specific_ptr<T>: one pointer per fiber, like thread_specific_ptr for
// threads. A fiber's value is cleaned up (deleted, or passed to the given
// function) when the fiber ends or when it is replaced through reset().
#ifndef QUILL_FIBER_FSS_HPP
#define QUILL_FIBER_FSS_HPP

#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/fss.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>

namespace quill::fibers {

// One T* per fiber (see the file's comment).
template <class T>
class fiber_specific_ptr {
public:
    using element_type = T; // what it points to

    // Values are deleted when their fiber ends.
    fiber_specific_ptr() : m_cleanup(new default_cleanup()) {}
    // `fn` cleans up instead of delete; null: values are never cleaned up.
    explicit fiber_specific_ptr(void (*fn)(T*))
        : m_cleanup(fn ? new custom_cleanup(fn) : nullptr) {}
    // Cleans up the calling fiber's value (other fibers keep theirs).
    ~fiber_specific_ptr() {
        // Only a value of its own: an entry for a fiber that never had one
        // would outlive this object's address.
        context* active = context::active();
        if (active && active->get_fss_data(this))
            active->set_fss_data(this, m_cleanup, nullptr, true);
    }
    fiber_specific_ptr(fiber_specific_ptr const&) = delete;
    fiber_specific_ptr& operator=(fiber_specific_ptr const&) = delete;

    // The calling fiber's value (null: none yet).
    T* get() const { return static_cast<T*>(context::active()->get_fss_data(this)); }
    T* operator->() const { return get(); } // the calling fiber's value
    T& operator*() const { return *get(); } // the calling fiber's value

    // Gives up the calling fiber's value without cleaning it up.
    T* release() {
        T* value = get();
        context::active()->set_fss_data(this, m_cleanup, nullptr, false);
        return value;
    }
    // Replaces the calling fiber's value, cleaning up the old one.
    void reset(T* value = nullptr) {
        if (get() != value)
            context::active()->set_fss_data(this, m_cleanup, value, true);
    }

private:
    struct default_cleanup final : detail::fss_cleanup_function {
        void operator()(void* data) override { delete static_cast<T*>(data); }
    };
    struct custom_cleanup final : detail::fss_cleanup_function {
        explicit custom_cleanup(void (*f)(T*)) noexcept : fn(f) {}
        void operator()(void* data) override {
            if (data)
                fn(static_cast<T*>(data));
        }
        void (*fn)(T*);
    };

    detail::intrusive_ptr<detail::fss_cleanup_function> m_cleanup;
};

} // namespace quill::fibers

#endif
