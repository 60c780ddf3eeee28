// A few lines of checking for the tests of the pieces the test framework
// itself is built from (shared types, context switch), which cannot use it.
// A test program defines cases with MINITEST_CASE and ends with
// MINITEST_MAIN(); it exits with the number of failed checks (0 passes).
#ifndef QUILL_TESTS_MINITEST_HPP
#define QUILL_TESTS_MINITEST_HPP

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace minitest {

// Registers test functions before main starts and runs them in one loop. MINITEST_CASE creates a
// static registrar that appends the function to a shared list, the check macros add to a shared
// failure counter, and run_all walks the list and turns the counter into the exit status. A failed
// check does not leave its case, so later checks still run and may fail as well.
struct test_case {
    char const* name;
    void (*body)();
};

// The list is a function-local static so that it is built on first use: registrars run during
// static initialisation, possibly from several source files, whose order is not fixed.
inline std::vector<test_case>& cases() {
    static std::vector<test_case> all;
    return all;
}

inline int& failures() {
    static int count = 0;
    return count;
}

struct registrar {
    registrar(char const* name, void (*body)()) { cases().push_back({name, body}); }
};

// Only records and prints the failure; it neither throws nor returns a result, so the caller
// carries on.
inline void fail(char const* file, int line, std::string const& what) {
    ++failures();
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
}

// Both operands arrive already evaluated, once each, and need == and <<. Two plain character
// pointers would be compared by address, so one side should be a std::string when the text
// matters.
template <class A, class B>
void check_equal(A const& a, B const& b, char const* text, char const* file, int line) {
    if (a == b)
        return;
    std::ostringstream os;
    os << text << " [" << a << " != " << b << "]";
    fail(file, line, os.str());
}

inline int run_all() {
    for (auto const& c : cases()) {
        // A case has passed when the shared counter did not move while it ran.
        int const before = failures();
        try {
            c.body();
        } catch (std::exception const& e) {
            // An escaped exception has no source position, so the case name stands in for the file
            // and the line is 0. It counts as one failure and the next case still runs.
            fail(c.name, 0, std::string("uncaught exception: ") + e.what());
        } catch (...) {
            fail(c.name, 0, "uncaught exception of unknown type");
        }
        std::printf("%s %s\n", failures() == before ? "passed" : "FAILED", c.name);
    }
    std::printf("%d checks failed in %zu cases\n", failures(), cases().size());
    // The count is reduced to 0 or 1 because POSIX keeps only eight bits of an exit status: 256
    // failures would read as success.
    return failures() == 0 ? 0 : 1;
}

} // namespace minitest

// The function is declared first so that the registrar can take its address; the last line opens
// the definition, whose body follows the macro.
#define MINITEST_CASE(name)                                                                        \
    static void name();                                                                            \
    static ::minitest::registrar name##_registrar(#name, &name);                                   \
    static void name()

#define MINITEST_CHECK(expr) ((expr) ? (void)0 : ::minitest::fail(__FILE__, __LINE__, #expr))

#define MINITEST_CHECK_EQUAL(a, b)                                                                 \
    ::minitest::check_equal((a), (b), #a " == " #b, __FILE__, __LINE__)

// Checks that `expr` throws E and passes the caught exception to `inspect`.
#define MINITEST_CHECK_THROWS(expr, E, inspect)                                                    \
    do {                                                                                           \
        bool thrown_ = false;                                                                      \
        try {                                                                                      \
            expr;                                                                                  \
        } catch (E const& e_) {                                                                    \
            thrown_ = true;                                                                        \
            inspect(e_);                                                                           \
        }                                                                                          \
        if (!thrown_)                                                                              \
            ::minitest::fail(__FILE__, __LINE__, #expr " did not throw " #E);                      \
    } while (false)

#define MINITEST_MAIN()                                                                            \
    int main() {                                                                                   \
        return ::minitest::run_all();                                                              \
    }

#endif
