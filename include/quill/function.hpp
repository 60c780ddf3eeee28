// quill::function<R (Args...)>: a copyable type-erased callable that holds its
// target by value. Small targets live inside the object; larger ones on the heap.
//
// Calling an empty one throws quill::wrapexcept<quill::bad_function_call>; the
// exception class is in quill/bad_function_call.hpp, which a caller that
// catches it by name includes. The throw itself is in the library (the test
// framework and the program monitor both hold it), so that this header needs
// no more of the standard library than <cstddef> and <new>.
#ifndef QUILL_FUNCTION_HPP
#define QUILL_FUNCTION_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>

#include <cstddef>
#include <new>

namespace quill {

namespace detail {

// Throws wrapexcept<bad_function_call> from the call site given.
[[noreturn]] QUILL_EXECUTION_MONITOR_DECL void throw_bad_function_call(char const* function,
                                                                       char const* file, int line);

} // namespace detail

template <class Signature>
class function;

// A callable taking Args and returning R; copies copy the target.
template <class R, class... Args>
class function<R(Args...)> {
    static constexpr std::size_t inline_size = 3 * sizeof(void*);
    struct storage {
        alignas(std::max_align_t) unsigned char bytes[inline_size];
    };

    template <class F>
    static constexpr bool fits_inline =
        sizeof(F) <= inline_size &&
        alignof(F) <= alignof(std::max_align_t) && meta::is_nothrow_move_constructible_v<F>;

    // What the erased target can do; one static table per target type.
    struct operations {
        R (*invoke)(storage const&, Args&&...);
        void (*copy)(storage const& from, storage& to);
        void (*move)(storage& from, storage& to) noexcept;
        void (*destroy)(storage&) noexcept;
    };

    template <class F>
    struct inline_target {
        static F& get(storage const& s) noexcept {
            return *std::launder(reinterpret_cast<F*>(const_cast<storage*>(&s)));
        }
        static R invoke(storage const& s, Args&&... args) {
            return static_cast<R>(get(s)(static_cast<Args&&>(args)...));
        }
        static void copy(storage const& from, storage& to) { ::new (&to) F(get(from)); }
        static void move(storage& from, storage& to) noexcept {
            ::new (&to) F(static_cast<F&&>(get(from)));
            get(from).~F();
        }
        static void destroy(storage& s) noexcept { get(s).~F(); }
        static constexpr operations ops{&invoke, &copy, &move, &destroy};
    };

    template <class F>
    struct heap_target {
        static F*& get(storage const& s) noexcept {
            return *std::launder(reinterpret_cast<F**>(const_cast<storage*>(&s)));
        }
        static R invoke(storage const& s, Args&&... args) {
            return static_cast<R>((*get(s))(static_cast<Args&&>(args)...));
        }
        static void copy(storage const& from, storage& to) { ::new (&to) F*(new F(*get(from))); }
        static void move(storage& from, storage& to) noexcept { ::new (&to) F*(get(from)); }
        static void destroy(storage& s) noexcept { delete get(s); }
        static constexpr operations ops{&invoke, &copy, &move, &destroy};
    };

public:
    using result_type = R; // what a call returns

    // An empty function.
    function() noexcept = default;
    function(std::nullptr_t) noexcept {} // NOLINT(google-explicit-constructor)

    template <class F, class D = meta::decay_t<F>,
              class = meta::enable_if_t<!meta::is_same_v<D, function> &&
                                        meta::is_invocable_r_v<R, D&, Args...>>>
    function(F&& f) { // NOLINT(google-explicit-constructor)
        // A null pointer makes an empty function; a function name never is null.
        using given = meta::remove_reference_t<F>;
        if constexpr (meta::is_pointer_v<given> || meta::is_member_pointer_v<given>) {
            if (f == nullptr)
                return;
        }
        if constexpr (fits_inline<D>) {
            ::new (&m_storage) D(static_cast<F&&>(f));
            m_ops = &inline_target<D>::ops;
        } else {
            ::new (&m_storage) D*(new D(static_cast<F&&>(f)));
            m_ops = &heap_target<D>::ops;
        }
    }

    function(function const& other) : m_ops(nullptr) {
        if (other.m_ops) {
            other.m_ops->copy(other.m_storage, m_storage);
            m_ops = other.m_ops;
        }
    }
    function(function&& other) noexcept : m_ops(other.m_ops) {
        if (m_ops) {
            m_ops->move(other.m_storage, m_storage);
            other.m_ops = nullptr;
        }
    }
    function& operator=(function const& other) {
        if (this != &other)
            function(other).swap(*this);
        return *this;
    }
    function& operator=(function&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.m_ops) {
                other.m_ops->move(other.m_storage, m_storage);
                m_ops = other.m_ops;
                other.m_ops = nullptr;
            }
        }
        return *this;
    }
    // Drops the target.
    function& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    ~function() { reset(); }

    // Exchanges the targets.
    void swap(function& other) noexcept {
        if (this == &other)
            return;
        function tmp(static_cast<function&&>(other));
        other = static_cast<function&&>(*this);
        *this = static_cast<function&&>(tmp);
    }

    bool empty() const noexcept { return m_ops == nullptr; }             // no target
    explicit operator bool() const noexcept { return m_ops != nullptr; } // a target

    // Calls the target; an empty function throws wrapexcept<bad_function_call>.
    R operator()(Args... args) const {
        if (!m_ops)
            detail::throw_bad_function_call(QUILL_CURRENT_FUNCTION, __FILE__, __LINE__);
        return m_ops->invoke(m_storage, static_cast<Args&&>(args)...);
    }

    void clear() noexcept { reset(); } // drops the target

private:
    void reset() noexcept {
        if (m_ops) {
            m_ops->destroy(m_storage);
            m_ops = nullptr;
        }
    }

    storage m_storage;
    operations const* m_ops = nullptr;
};

} // namespace quill

#endif
