// counted_ptr<T>: the shared pointer of the test tree (decorators, fixtures,
// generators). Copies share one object, destroyed with the last copy. The
// count and the object sit in one allocation; the count changes atomically,
// in the library, so that this header stays light. A
// std::shared_ptr (or any copyable owning pointer with get()) converts: the
// counted pointer keeps a copy of it.
#ifndef QUILL_TEST_TREE_COUNTED_PTR_HPP
#define QUILL_TEST_TREE_COUNTED_PTR_HPP

#include <quill/detail/config.hpp>

#include <quill/detail/meta.hpp>

namespace quill::unit_test {

namespace ut_detail {

// The count of one shared object and how to destroy both.
struct counted_block {
    void (*m_destroy)(counted_block*) noexcept;
    long m_count;
};

// Adds one owner; drops one and destroys the object after the last.
QUILL_TEST_DECL void counted_retain(counted_block* block) noexcept;
QUILL_TEST_DECL void counted_release(counted_block* block) noexcept;

// A T made in its block.
template <class T>
struct counted_object : counted_block {
    T m_value;

    static void destroy(counted_block* block) noexcept {
        delete static_cast<counted_object*>(block);
    }
};

// A T made elsewhere, adopted.
template <class T>
struct counted_owner : counted_block {
    T* m_value;

    static void destroy(counted_block* block) noexcept {
        counted_owner* const owner = static_cast<counted_owner*>(block);
        delete owner->m_value;
        delete owner;
    }
};

// Another owning pointer, kept.
template <class P>
struct counted_holder : counted_block {
    P m_owner;

    static void destroy(counted_block* block) noexcept {
        delete static_cast<counted_holder*>(block);
    }
};

} // namespace ut_detail

// A shared pointer to a T (below).
template <class T>
class counted_ptr;

namespace ut_detail {

template <class P>
struct is_counted_ptr : meta::false_type {};
template <class T>
struct is_counted_ptr<counted_ptr<T>> : meta::true_type {};

// Whether P is an owning pointer a counted_ptr<T> can keep.
template <class P, class T, class = void>
struct adoptable_owner : meta::false_type {};
template <class P, class T>
struct adoptable_owner<P, T, meta::void_t<decltype(meta::declval<P const&>().get())>>
    : meta::bool_constant<!is_counted_ptr<P>::value && meta::is_copy_constructible_v<P> &&
                          meta::is_convertible_v<decltype(meta::declval<P const&>().get()), T*>> {};

} // namespace ut_detail

// A shared pointer to a T: copies share the object, the last one destroys it.
template <class T>
class counted_ptr {
public:
    // Null.
    counted_ptr() noexcept = default;
    // Null.
    counted_ptr(decltype(nullptr)) noexcept {} // NOLINT(google-explicit-constructor)
    // Owns `object` (made with new); null owns nothing.
    explicit counted_ptr(T* object) {
        if (!object)
            return;
        struct guard {
            T* object;
            ~guard() { delete object; }
        } on_failure{object};
        auto* const owner =
            new ut_detail::counted_owner<T>{{&ut_detail::counted_owner<T>::destroy, 1}, object};
        on_failure.object = nullptr;
        m_object = object;
        m_block = owner;
    }

    // Shares the object of `owner` (a std::shared_ptr), keeping a copy of it.
    template <class P, meta::enable_if_t<ut_detail::adoptable_owner<P, T>::value, int> = 0>
    counted_ptr(P const& owner) { // NOLINT(google-explicit-constructor)
        T* const object = owner.get();
        if (!object)
            return;
        using holder = ut_detail::counted_holder<P>;
        m_block = new holder{{&holder::destroy, 1}, owner};
        m_object = object;
    }

    counted_ptr(counted_ptr const& other) noexcept
        : m_object(other.m_object), m_block(other.m_block) {
        if (m_block)
            ut_detail::counted_retain(m_block);
    }
    counted_ptr(counted_ptr&& other) noexcept : m_object(other.m_object), m_block(other.m_block) {
        other.m_object = nullptr;
        other.m_block = nullptr;
    }
    // From a pointer to a derived class.
    template <class U, class = decltype(static_cast<T*>(static_cast<U*>(nullptr)))>
    counted_ptr(counted_ptr<U> const& other) noexcept // NOLINT(google-explicit-constructor)
        : m_object(other.m_object), m_block(other.m_block) {
        if (m_block)
            ut_detail::counted_retain(m_block);
    }
    template <class U, class = decltype(static_cast<T*>(static_cast<U*>(nullptr)))>
    counted_ptr(counted_ptr<U>&& other) noexcept // NOLINT(google-explicit-constructor)
        : m_object(other.m_object), m_block(other.m_block) {
        other.m_object = nullptr;
        other.m_block = nullptr;
    }

    // Shares the object of `other` instead.
    counted_ptr& operator=(counted_ptr other) noexcept {
        swap(other);
        return *this;
    }
    ~counted_ptr() {
        if (m_block)
            ut_detail::counted_release(m_block);
    }

    void reset() noexcept { counted_ptr().swap(*this); } // drops its share
    // Exchanges the objects.
    void swap(counted_ptr& other) noexcept {
        T* const object = m_object;
        m_object = other.m_object;
        other.m_object = object;
        ut_detail::counted_block* const block = m_block;
        m_block = other.m_block;
        other.m_block = block;
    }

    T* get() const noexcept { return m_object; }                            // the object, or null
    T& operator*() const noexcept { return *m_object; }                     // the object
    T* operator->() const noexcept { return m_object; }                     // the object
    explicit operator bool() const noexcept { return m_object != nullptr; } // not null

    // Whether both point to one object (or are both null).
    friend bool operator==(counted_ptr const& a, counted_ptr const& b) noexcept {
        return a.m_object == b.m_object;
    }
    // Whether they point to different objects.
    friend bool operator!=(counted_ptr const& a, counted_ptr const& b) noexcept {
        return a.m_object != b.m_object;
    }

private:
    template <class U>
    friend class counted_ptr;
    template <class U, class... Args>
    friend counted_ptr<U> make_counted(Args&&... args);

    counted_ptr(T* object, ut_detail::counted_block* block) noexcept
        : m_object(object), m_block(block) {}

    T* m_object = nullptr;
    ut_detail::counted_block* m_block = nullptr;
};

// A new T built from args, shared by the pointers copied from the result.
template <class T, class... Args>
counted_ptr<T> make_counted(Args&&... args) {
    using object = ut_detail::counted_object<T>;
    object* const made = new object{{&object::destroy, 1}, T(static_cast<Args&&>(args)...)};
    return counted_ptr<T>(&made->m_value, made);
}

} // namespace quill::unit_test

#endif
