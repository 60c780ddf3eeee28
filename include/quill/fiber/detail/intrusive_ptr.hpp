// A pointer that shares ownership through a count inside the object: the
// library's contexts, algorithms and cleanup functions count their own
// references, so holding one allocates nothing. T provides the free functions
// intrusive_ptr_add_ref(T*) and intrusive_ptr_release(T*).
#ifndef QUILL_FIBER_DETAIL_INTRUSIVE_PTR_HPP
#define QUILL_FIBER_DETAIL_INTRUSIVE_PTR_HPP

#include <cstddef>
#include <utility>

namespace quill::fibers::detail {

template <class T>
class intrusive_ptr {
public:
    intrusive_ptr() noexcept = default;
    intrusive_ptr(std::nullptr_t) noexcept {}
    // Takes a new reference (add_ref = false adopts one the caller holds).
    intrusive_ptr(T* p, bool add_ref = true) noexcept : p_(p) {
        if (p_ && add_ref)
            intrusive_ptr_add_ref(p_);
    }
    intrusive_ptr(intrusive_ptr const& other) noexcept : intrusive_ptr(other.p_) {}
    intrusive_ptr(intrusive_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    intrusive_ptr(intrusive_ptr<U> const& other) noexcept : intrusive_ptr(other.get()) {}
    ~intrusive_ptr() {
        if (p_)
            intrusive_ptr_release(p_);
    }

    intrusive_ptr& operator=(intrusive_ptr const& other) noexcept {
        intrusive_ptr(other).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(intrusive_ptr&& other) noexcept {
        intrusive_ptr(std::move(other)).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(T* p) noexcept {
        intrusive_ptr(p).swap(*this);
        return *this;
    }

    void reset() noexcept { intrusive_ptr().swap(*this); }
    // Gives up the reference without dropping it.
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    void swap(intrusive_ptr& other) noexcept { std::swap(p_, other.p_); }

    T* get() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    friend bool operator==(intrusive_ptr const& a, intrusive_ptr const& b) noexcept {
        return a.p_ == b.p_;
    }
    friend bool operator!=(intrusive_ptr const& a, intrusive_ptr const& b) noexcept {
        return a.p_ != b.p_;
    }
    friend bool operator==(intrusive_ptr const& a, std::nullptr_t) noexcept {
        return a.p_ == nullptr;
    }
    friend bool operator==(std::nullptr_t, intrusive_ptr const& a) noexcept {
        return a.p_ == nullptr;
    }
    friend bool operator!=(intrusive_ptr const& a, std::nullptr_t) noexcept {
        return a.p_ != nullptr;
    }
    friend bool operator!=(std::nullptr_t, intrusive_ptr const& a) noexcept {
        return a.p_ != nullptr;
    }

private:
    T* p_ = nullptr;
};

} // namespace quill::fibers::detail

#endif
