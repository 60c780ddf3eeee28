// Calling a fixture's own setup() and teardown(), whatever their access.
//
// A fixture class may declare them public or protected (the GoogleTest habit
// `protected: void SetUp() override`): both are called. A private one cannot
// be reached from outside the class, so it is refused at compile time rather
// than skipped without a word.
#ifndef QUILL_TEST_TREE_FIXTURE_ACCESS_HPP
#define QUILL_TEST_TREE_FIXTURE_ACCESS_HPP

#include <quill/detail/meta.hpp>

#include <new>

namespace quill::unit_test::ut_detail {

// Whether F has a member named setup (teardown), of any access: the name is
// ambiguous between F and a second base that declares it, or it is not.
struct fixture_name_probe {
    void setup();
    void teardown();
};
template <class F>
struct fixture_name_mix : F, fixture_name_probe {};

template <class F, class = void>
struct names_setup : meta::true_type {};
template <class F>
struct names_setup<F, meta::void_t<decltype(&fixture_name_mix<F>::setup)>> : meta::false_type {};
template <class F, class = void>
struct names_teardown : meta::true_type {};
template <class F>
struct names_teardown<F, meta::void_t<decltype(&fixture_name_mix<F>::teardown)>>
    : meta::false_type {};

template <class F, class = void>
struct public_setup : meta::false_type {};
template <class F>
struct public_setup<F, meta::void_t<decltype(meta::declval<F&>().setup())>> : meta::true_type {};
template <class F, class = void>
struct public_teardown : meta::false_type {};
template <class F>
struct public_teardown<F, meta::void_t<decltype(meta::declval<F&>().teardown())>>
    : meta::true_type {};

template <class F>
inline constexpr bool probe_names_v = meta::is_class_v<F> && !meta::is_final_v<F>;

// Built in place of F, so that a protected setup() or teardown() of F can be
// called from here.
template <class F, bool = probe_names_v<F>>
class fixture_access : public F {
public:
    using F::F;

    void call_setup() {
        if constexpr (names_setup<F>::value) {
            static_assert(decltype(can_setup<fixture_access>(0))::value,
                          "the fixture's setup() is private, so the framework cannot call it: "
                          "make it public or protected");
            this->setup();
        }
    }
    // The fixture's setup(args...) when it has one taking them (a value-
    // parameterised case's values), else its setup().
    template <class... Args>
    void call_setup_with(Args const&... args) {
        if constexpr (decltype(can_setup_with<fixture_access, Args...>(0))::value)
            this->setup(args...);
        else
            call_setup();
    }
    void call_teardown() {
        if constexpr (names_teardown<F>::value) {
            static_assert(decltype(can_teardown<fixture_access>(0))::value,
                          "the fixture's teardown() is private, so the framework cannot call it: "
                          "make it public or protected");
            this->teardown();
        }
    }

private:
    template <class G>
    static auto can_setup(int) -> decltype(meta::declval<G&>().setup(), meta::true_type{});
    template <class G>
    static meta::false_type can_setup(...);
    template <class G, class... Args>
    static auto can_setup_with(int)
        -> decltype(meta::declval<G&>().setup(meta::declval<Args const&>()...), meta::true_type{});
    template <class G, class... Args>
    static meta::false_type can_setup_with(...);
    template <class G>
    static auto can_teardown(int) -> decltype(meta::declval<G&>().teardown(), meta::true_type{});
    template <class G>
    static meta::false_type can_teardown(...);
};

// A final class (or no class at all) cannot be derived from: it is held,
// and only a public setup() or teardown() of it can be called.
template <class F>
class fixture_access<F, false> {
public:
    template <class... Args>
    explicit fixture_access(Args&&... args) : m_object(static_cast<Args&&>(args)...) {}

    void call_setup() {
        if constexpr (public_setup<F>::value)
            m_object.setup();
    }
    template <class... Args>
    void call_setup_with(Args const&... args) {
        if constexpr (decltype(can_setup_with<F, Args...>(0))::value)
            m_object.setup(args...);
        else
            call_setup();
    }
    void call_teardown() {
        if constexpr (public_teardown<F>::value)
            m_object.teardown();
    }

private:
    template <class G, class... Args>
    static auto can_setup_with(int)
        -> decltype(meta::declval<G&>().setup(meta::declval<Args const&>()...), meta::true_type{});
    template <class G, class... Args>
    static meta::false_type can_setup_with(...);

    F m_object;
};

// A T or nothing, built in place and destroyed on demand.
template <class T>
class optional_object {
public:
    optional_object() noexcept {}
    ~optional_object() { reset(); }

    // A new T from args, in place of the one held.
    template <class... Args>
    T& emplace(Args const&... args) {
        reset();
        ::new (static_cast<void*>(&m_value)) T(args...);
        m_engaged = true;
        return m_value;
    }
    // Destroys the T held, if any.
    void reset() noexcept {
        if (m_engaged) {
            m_engaged = false;
            m_value.~T();
        }
    }

    explicit operator bool() const noexcept { return m_engaged; }
    T& operator*() noexcept { return m_value; }
    T* operator->() noexcept { return &m_value; }

    optional_object(optional_object const&) = delete;
    optional_object& operator=(optional_object const&) = delete;

private:
    union {
        T m_value;
    };
    bool m_engaged = false;
};

// An F that lives from setup to teardown: built, then its own setup(); its
// own teardown(), then destroyed, however that teardown() ends.
template <class F>
class fixture_object {
public:
    template <class... Args>
    void setup(Args const&... args) {
        m_object.emplace(args...);
        m_object->call_setup();
    }
    // Built without arguments, then set up with `args`: see call_setup_with.
    template <class... Args>
    void setup_with(Args const&... args) {
        m_object.emplace();
        m_object->call_setup_with(args...);
    }
    void teardown() {
        if (!m_object)
            return;
        struct release {
            optional_object<fixture_access<F>>& object;
            ~release() { object.reset(); }
        } const on_exit{m_object};
        m_object->call_teardown();
    }
    fixture_access<F>& get() { return *m_object; }

private:
    optional_object<fixture_access<F>> m_object;
};

} // namespace quill::unit_test::ut_detail

#endif
