// The checking macros. Each exists at three tool levels: WARN (a failure is
// a warning), CHECK (an error; the test goes on) and REQUIRE (an error that
// ends the test case):
//
//   QUILL_CHECK(pred)                      QUILL_CHECK_MESSAGE(pred, "x is " << x)
//   QUILL_CHECK_EQUAL(a, b)  _NE _LT _LE _GT _GE
//   QUILL_CHECK_EQUAL_MESSAGE(a, b, "row " << i)  and _NE_MESSAGE ... _GE_MESSAGE
//   QUILL_CHECK_CLOSE(a, b, percent)       QUILL_CHECK_CLOSE_FRACTION(a, b, fraction)
//   QUILL_CHECK_SMALL(v, tolerance)        QUILL_CHECK_BITWISE_EQUAL(a, b)
//   QUILL_CHECK_PREDICATE(pred, (a, b))    QUILL_CHECK_EQUAL_COLLECTIONS(b1, e1, b2, e2)
//   QUILL_CHECK_THROW(expr, type)          QUILL_CHECK_NO_THROW(expr)
//   QUILL_CHECK_EXCEPTION(expr, type, predicate)
//   QUILL_TEST(a op b)                     (also QUILL_TEST_WARN, QUILL_TEST_REQUIRE)
//
// and QUILL_TEST_MESSAGE, QUILL_TEST_CHECKPOINT, QUILL_TEST_PASSPOINT,
// QUILL_TEST_CONTEXT, QUILL_TEST_INFO, QUILL_ERROR, QUILL_FAIL, QUILL_IS_DEFINED.
// Arguments are evaluated exactly once; their values are formatted only
// when the log writes them.
//
// The header is light: streams and strings are only named, and values are
// written by the library or by the user's own operator<<. A source that
// writes log entries itself includes quill/test/unit_test_log.hpp, one that
// talks to the framework quill/test/framework.hpp, one that runs monitored
// calls quill/test/execution_monitor.hpp.
#ifndef QUILL_TEST_TEST_TOOLS_HPP
#define QUILL_TEST_TEST_TOOLS_HPP

#include <quill/test/detail/execution_aborted.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tools/detail/checks.hpp>
#include <quill/test/tools/detail/death_check.hpp>
#include <quill/test/tools/detail/expression.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <new> // std::exception, for QUILL_CHECK_NO_THROW; lighter than <exception>

// ---- building blocks ----------------------------------------------------------

#define QUILL_TT_DETAIL ::quill::test_tools::tt_detail
// The outer parentheses keep the whole << chain one operand wherever the result is placed. The
// macro is variadic so that a comma brought in by expanding a macro in the message, as in a
// template argument list, does not split the message. The operands are evaluated when the chain is
// built, whether or not the check passes, so a message must be valid to evaluate in both cases;
// only turning the values into text is put off.
#define QUILL_TT_LAZY(...) (::quill::unit_test::lazy_ostream::start() << __VA_ARGS__)
// A macro's own text, as a pointer: one kind of link for every length.
#define QUILL_TT_LAZY_TEXT(TEXT)                                                                   \
    (::quill::unit_test::lazy_ostream::instance() << static_cast<char const*>(TEXT))
// Marks the check about to be evaluated (see mark_check); CHECK is the
// check as written, a literal.
#define QUILL_TT_MARK(CHECK) QUILL_TT_DETAIL::mark_check(__FILE__, __LINE__, CHECK)
#define QUILL_TT_JOIN(a, b) QUILL_TT_JOIN_I(a, b)
// The pasting step alone. Use it through QUILL_TT_JOIN unless the arguments are already the final
// tokens.
#define QUILL_TT_JOIN_I(a, b) a##b

// The source texts of the arguments are taken by the user-facing macros,
// before any macro in them is expanded.
#define QUILL_TT_PREDICATE(CHECK, TL, TEXT, ...)                                                   \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::report_assertion(                                           \
                          QUILL_TT_DETAIL::check_outcome(__VA_ARGS__), QUILL_TT_LAZY_TEXT(TEXT),   \
                          __FILE__, __LINE__, QUILL_TT_DETAIL::TL, QUILL_TT_DETAIL::ct_predicate))

// The comma operator finishes the mark before P is evaluated, so a crash inside P happens with
// this check already marked. P and M are both arguments of report_assertion and the language
// leaves their order open: M must not rely on a side effect of P, nor on P being true. With a
// pointer p, a message that reads *p reads it even when P is the test that p is not null. The cast
// to void makes the check an expression without a value, usable wherever such an expression is
// allowed.
#define QUILL_TT_MESSAGE(CHECK, TL, P, M)                                                          \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::report_assertion(                                           \
                          QUILL_TT_DETAIL::check_outcome(P), QUILL_TT_LAZY(M), __FILE__, __LINE__, \
                          QUILL_TT_DETAIL::TL, QUILL_TT_DETAIL::ct_message))

// TL, CT and COMPARE are bare names that the macro qualifies with tt_detail::, so callers pass
// tl_check or lt_impl without a namespace. COMPARE() makes a temporary comparison object, and CT
// is the matching tag for the kind of check; the pair must name the same relation. L and R appear
// once each as values, with LT and RT as their source texts, which have to come from the outer
// macro because L and R may already be expanded here. The order in which L and R are evaluated is
// not fixed.
#define QUILL_TT_COMPARE(CHECK, TL, CT, COMPARE, LT, L, RT, R)                                     \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::check_comparison(QUILL_TT_DETAIL::COMPARE(), __FILE__,      \
                                                        __LINE__, QUILL_TT_DETAIL::TL,             \
                                                        QUILL_TT_DETAIL::CT, LT, L, RT, R))

// Differs from QUILL_TT_COMPARE in the function called and in the message chain as last argument.
// The chain is built in the same full expression as the call, so temporaries named in M live until
// check_comparison_message returns. M is evaluated for a passing comparison as well.
#define QUILL_TT_COMPARE_MESSAGE(CHECK, TL, CT, COMPARE, LT, L, RT, R, M)                          \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::check_comparison_message(                                   \
                          QUILL_TT_DETAIL::COMPARE(), __FILE__, __LINE__, QUILL_TT_DETAIL::TL,     \
                          QUILL_TT_DETAIL::CT, LT, L, RT, R, QUILL_TT_LAZY(M)))

#define QUILL_TT_CLOSE(CHECK, TL, CT, LT, L, RT, R, TT, T)                                         \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::check_close(__FILE__, __LINE__, QUILL_TT_DETAIL::TL,        \
                                                   QUILL_TT_DETAIL::CT, LT, L, RT, R, TT, T))

// Takes no check type, unlike the closeness macro, since T has one meaning here: a limit in the
// same unit as V. Both texts travel with their values, so a report can name the tolerance as it
// was written.
#define QUILL_TT_SMALL(CHECK, TL, VT, V, TT, T)                                                    \
    static_cast<void>(                                                                             \
        QUILL_TT_MARK(CHECK),                                                                      \
        QUILL_TT_DETAIL::check_small(__FILE__, __LINE__, QUILL_TT_DETAIL::TL, VT, V, TT, T))

// The comparison is done by bitwise_equal, and its result goes through the same report_assertion
// as a plain condition. The lazy stream is passed with nothing added because there is no message;
// the operands' texts go in the braced list instead, one inner pair of braces for each side, left
// first. These entries hold a text and no value.
#define QUILL_TT_BITWISE_EQUAL(CHECK, TL, LT, L, RT, R)                                            \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::report_assertion(                                           \
                          QUILL_TT_DETAIL::bitwise_equal(L, R),                                    \
                          ::quill::unit_test::lazy_ostream::instance(), __FILE__, __LINE__,        \
                          QUILL_TT_DETAIL::TL, QUILL_TT_DETAIL::ct_bitwise_equal, {{LT}, {RT}}))

// TEXTS is one macro argument, a parenthesised list of the four source texts. Written next to the
// name QUILL_TT_TEXTS, it becomes that macro's argument list when the result is scanned again, and
// turns into the braced list that report_assertion takes. The four iterators are evaluated once
// each, in no fixed order, so none of the expressions may depend on another's side effect.
#define QUILL_TT_EQUAL_COLLECTIONS(CHECK, TL, TEXTS, LB, LE, RB, RE)                               \
    static_cast<void>(QUILL_TT_MARK(CHECK),                                                        \
                      QUILL_TT_DETAIL::report_assertion(                                           \
                          QUILL_TT_DETAIL::equal_collections(LB, LE, RB, RE),                      \
                          ::quill::unit_test::lazy_ostream::instance(), __FILE__, __LINE__,        \
                          QUILL_TT_DETAIL::TL, QUILL_TT_DETAIL::ct_equal_collections,              \
                          QUILL_TT_TEXTS TEXTS))
// Gives {{LB}, {LE}, {RB}, {RE}}, one entry per text in the order of the iterators. The commas are
// harmless here because they appear in the replacement and are not split again as macro arguments.
#define QUILL_TT_TEXTS(LB, LE, RB, RE)                                                             \
    {                                                                                              \
        {LB}, {LE}, {RB}, {                                                                        \
            RE                                                                                     \
        }                                                                                          \
    }

// The arguments of a predicate check, (a, b, ...) with up to eight of them,
// as (text, value) pairs.
#define QUILL_TT_ARG_COUNT(...) QUILL_TT_ARG_COUNT_I(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, )
// Picks its ninth argument. The caller's arguments push the descending list 8, 7, ... 1 to the
// right, so the ninth place holds their number: for (a, b, c) the first eight are a, b, c, 8, 7,
// 6, 5, 4 and N is 3. With nine or more arguments N would be one of the arguments and not a count,
// hence the limit of eight. The trailing comma in the caller leaves an empty argument for the
// "..." even when only one argument was given. Empty parentheses count as one argument.
#define QUILL_TT_ARG_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, N, ...) N
// Pairs an argument's text with its value. The argument has passed through other macros by now, so
// the text is the expanded one: with LIMIT defined as 10, the argument LIMIT is named "10", while
// the text of the whole check, taken earlier, still says LIMIT.
#define QUILL_TT_NAMED(a) QUILL_TT_DETAIL::make_named_arg(#a, a)
// Ends the chain below: the last argument gets no comma after it.
#define QUILL_TT_NAMED_1(a) QUILL_TT_NAMED(a)
// Each numbered macro handles its first argument and gives the rest to the macro one lower. A
// macro is not expanded again inside its own expansion, so one recursive macro could not do this
// and every count needs its own definition.
#define QUILL_TT_NAMED_2(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_1(__VA_ARGS__)
// For (x, y, z) this gives the pair for x, then QUILL_TT_NAMED_2(y, z), which gives those for y
// and z: three comma-separated arguments in the order written.
#define QUILL_TT_NAMED_3(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_2(__VA_ARGS__)
#define QUILL_TT_NAMED_4(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_3(__VA_ARGS__)
#define QUILL_TT_NAMED_5(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_4(__VA_ARGS__)
#define QUILL_TT_NAMED_6(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_5(__VA_ARGS__)
#define QUILL_TT_NAMED_7(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_6(__VA_ARGS__)
// The top of the chain. Raising the limit to nine takes a QUILL_TT_NAMED_9, a parameter _9 before
// N in QUILL_TT_ARG_COUNT_I and a 9 at the head of the list in QUILL_TT_ARG_COUNT, all together.
#define QUILL_TT_NAMED_8(a, ...) QUILL_TT_NAMED(a), QUILL_TT_NAMED_7(__VA_ARGS__)
// Chooses the numbered macro by the argument count: (x, y) counts as 2, the names join to
// QUILL_TT_NAMED_2, and that is applied to (x, y). The join has to be the expanding one, or the
// name of the counting macro would be pasted instead of its result.
#define QUILL_TT_NAMED_ARGS(...)                                                                   \
    QUILL_TT_JOIN(QUILL_TT_NAMED_, QUILL_TT_ARG_COUNT(__VA_ARGS__))(__VA_ARGS__)

// ARGS arrives with its parentheses, so writing it after QUILL_TT_NAMED_ARGS makes a macro call
// out of the two. If a caller leaves the parentheses out, that name stays unexpanded and the check
// does not compile. P is passed on uncalled, beside the named arguments, so check_predicate has
// both the values to call it with and their texts to report.
#define QUILL_TT_PREDICATE_WITH_ARGS(CHECK, TL, PT, P, ARGS)                                       \
    static_cast<void>(QUILL_TT_MARK(CHECK), QUILL_TT_DETAIL::check_predicate(                      \
                                                P, QUILL_TT_LAZY_TEXT(PT), __FILE__, __LINE__,     \
                                                QUILL_TT_DETAIL::TL, QUILL_TT_NAMED_ARGS ARGS))

// A try block is a statement, so this is a statement too and cannot be part of an expression; the
// do-while makes it a single one that takes a semicolon, also after an if without braces. Catching
// E const& accepts types derived from E. An exception of another type passes out of the macro and
// no assertion is reported here. The report stands after the try block, so an exception leaving
// report_assertion is not mistaken for one thrown by S. S must not leave by return or break, which
// would skip the report.
#define QUILL_TT_THROW(CHECK, TL, TEXT, S, E)                                                      \
    do {                                                                                           \
        QUILL_TT_MARK(CHECK);                                                                      \
        bool quill_tt_thrown = false;                                                              \
        try {                                                                                      \
            S;                                                                                     \
        } catch (E const&) {                                                                       \
            quill_tt_thrown = true;                                                                \
        }                                                                                          \
        QUILL_TT_DETAIL::report_assertion(                                                         \
            quill_tt_thrown ? ::quill::test_tools::assertion_result(true)                          \
                            : QUILL_TT_DETAIL::failed_with("no exception was thrown"),             \
            QUILL_TT_LAZY_TEXT(TEXT), __FILE__, __LINE__, QUILL_TT_DETAIL::TL,                     \
            QUILL_TT_DETAIL::ct_predicate);                                                        \
    } while (false)

// The result starts as passed and only a handler changes it. The order of handlers matters:
// execution_aborted comes first and is thrown on, since otherwise a later handler would catch it
// and record the end of a test case as an ordinary unexpected exception. For a
// std::runtime_error("bad row") the text "bad row" goes into the failure; an exception of a type
// not derived from std::exception has no text to ask for, so a null pointer is passed. Reporting
// after the handlers keeps exceptions from the report itself out of them.
#define QUILL_TT_NO_THROW(CHECK, TL, TEXT, S)                                                      \
    do {                                                                                           \
        QUILL_TT_MARK(CHECK);                                                                      \
        ::quill::test_tools::assertion_result quill_tt_result(true);                               \
        try {                                                                                      \
            S;                                                                                     \
        } catch (::quill::execution_aborted const&) {                                              \
            throw;                                                                                 \
        } catch (std::exception const& quill_tt_e) {                                               \
            quill_tt_result = QUILL_TT_DETAIL::unexpected_exception(quill_tt_e.what());            \
        } catch (...) {                                                                            \
            quill_tt_result = QUILL_TT_DETAIL::unexpected_exception(nullptr);                      \
        }                                                                                          \
        QUILL_TT_DETAIL::report_assertion(quill_tt_result, QUILL_TT_LAZY_TEXT(TEXT), __FILE__,     \
                                          __LINE__, QUILL_TT_DETAIL::TL,                           \
                                          QUILL_TT_DETAIL::ct_predicate);                          \
    } while (false)

// EXPECTED is a call such as dies_with(T), completed by the death_check:: in front of it, so the
// expectation is built before it is known whether S runs, and its argument is evaluated in each
// process that gets here. Where runs_here() is true, S is executed and should end the process
// there; if it does not, the object is told whether S threw or returned. The catch-all keeps an
// exception of S from travelling up into the test case. Where runs_here() is false, S is skipped
// and result() supplies the outcome to report.
#define QUILL_TT_DEATH(CHECK, TL, TEXT, S, EXPECTED)                                               \
    do {                                                                                           \
        QUILL_TT_MARK(CHECK);                                                                      \
        ::quill::test_tools::tt_detail::death_check const quill_tt_death =                         \
            ::quill::test_tools::tt_detail::death_check::EXPECTED;                                 \
        if (quill_tt_death.runs_here()) {                                                          \
            try {                                                                                  \
                S;                                                                                 \
            } catch (...) {                                                                        \
                quill_tt_death.statement_threw();                                                  \
            }                                                                                      \
            quill_tt_death.statement_returned();                                                   \
        }                                                                                          \
        QUILL_TT_DETAIL::report_assertion(quill_tt_death.result(), QUILL_TT_LAZY_TEXT(TEXT),       \
                                          __FILE__, __LINE__, QUILL_TT_DETAIL::TL,                 \
                                          QUILL_TT_DETAIL::ct_predicate);                          \
    } while (false)

// Three results are kept apart so that a failure can say why: nothing thrown leaves 0, an E for
// which P is true gives 1 and passes, an E for which P is false gives 2. P is applied inside the
// handler, while the exception object is certain to exist. It is written as a call, so a function,
// a callable object or a function-like macro will do. An exception of another type, or one thrown
// by P itself, leaves the macro before anything is reported.
#define QUILL_TT_EXCEPTION(CHECK, TL, TEXT, S, E, P)                                               \
    do {                                                                                           \
        QUILL_TT_MARK(CHECK);                                                                      \
        int quill_tt_outcome = 0; /* 1: accepted, 2: rejected by the predicate */                  \
        try {                                                                                      \
            S;                                                                                     \
        } catch (E const& quill_tt_e) {                                                            \
            quill_tt_outcome = (P(quill_tt_e)) ? 1 : 2;                                            \
        }                                                                                          \
        QUILL_TT_DETAIL::report_assertion(                                                         \
            quill_tt_outcome == 1                                                                  \
                ? ::quill::test_tools::assertion_result(true)                                      \
                : QUILL_TT_DETAIL::failed_with(                                                    \
                      quill_tt_outcome == 0 ? "no exception was thrown"                            \
                                            : "the exception was rejected by the predicate"),      \
            QUILL_TT_LAZY_TEXT(TEXT), __FILE__, __LINE__, QUILL_TT_DETAIL::TL,                     \
            QUILL_TT_DETAIL::ct_predicate);                                                        \
    } while (false)

// `start <= a == b` groups as `(start <= a) == b`, which is the point.
#if defined(__GNUC__)
#define QUILL_TT_SUPPRESS_PARENTHESES                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")
// Restores the state saved by the push, so the two macros must be used as a pair; without the pop
// the warning would stay off for the code after the check. Clang defines __GNUC__ as well and
// takes this branch.
#define QUILL_TT_RESTORE_WARNINGS _Pragma("GCC diagnostic pop")
#else
#define QUILL_TT_SUPPRESS_PARENTHESES
#define QUILL_TT_RESTORE_WARNINGS
#endif

#define QUILL_TT_BUILT(CHECK, TL, TEXT, ...)                                                       \
    do {                                                                                           \
        QUILL_TT_MARK(CHECK);                                                                      \
        QUILL_TT_SUPPRESS_PARENTHESES                                                              \
        QUILL_TT_DETAIL::check_built(QUILL_TT_DETAIL::expression_start() <= __VA_ARGS__,           \
                                     QUILL_TT_LAZY_TEXT(TEXT), __FILE__, __LINE__,                 \
                                     QUILL_TT_DETAIL::TL);                                         \
        QUILL_TT_RESTORE_WARNINGS                                                                  \
    } while (false)

// ---- the checks, per tool level ----------------------------------------------
//
// Each family has three levels: QUILL_WARN_* (a warning; the test case still
// passes), QUILL_CHECK_* (a failure; the case goes on) and QUILL_REQUIRE_* (a
// failure that ends the case).

// The condition holds; a failure prints the condition's text.
#define QUILL_WARN(...)                                                                            \
    QUILL_TT_PREDICATE("QUILL_WARN(" #__VA_ARGS__ ")", tl_warn, #__VA_ARGS__, __VA_ARGS__)
// Variadic so that a condition with a comma outside parentheses, such as std::is_same<int,
// T>::value, needs no extra ones. The pieces of the first argument are adjacent string literals
// that the compiler joins: QUILL_CHECK(n < LIMIT) is marked as "QUILL_CHECK(n < LIMIT)", with
// LIMIT unexpanded because # takes the argument as written.
#define QUILL_CHECK(...)                                                                           \
    QUILL_TT_PREDICATE("QUILL_CHECK(" #__VA_ARGS__ ")", tl_check, #__VA_ARGS__, __VA_ARGS__)
// The level to use when the following lines depend on the condition, for example that a pointer is
// not null before it is dereferenced.
#define QUILL_REQUIRE(...)                                                                         \
    QUILL_TT_PREDICATE("QUILL_REQUIRE(" #__VA_ARGS__ ")", tl_require, #__VA_ARGS__, __VA_ARGS__)

// The condition P holds; a failure prints the message M (streamed: "x is " << x).
#define QUILL_WARN_MESSAGE(P, M)                                                                   \
    QUILL_TT_MESSAGE("QUILL_WARN_MESSAGE(" #P ", " #M ")", tl_warn, P, M)
// P is a single macro argument, unlike in QUILL_CHECK, so a condition with a bare comma has to be
// put in parentheses. The mark contains the source of the message, not its value.
#define QUILL_CHECK_MESSAGE(P, M)                                                                  \
    QUILL_TT_MESSAGE("QUILL_CHECK_MESSAGE(" #P ", " #M ")", tl_check, P, M)
// M is evaluated before the case is ended, so it may use the values that made P fail.
#define QUILL_REQUIRE_MESSAGE(P, M)                                                                \
    QUILL_TT_MESSAGE("QUILL_REQUIRE_MESSAGE(" #P ", " #M ")", tl_require, P, M)

// L == R; a failure prints both values: [L != R].
#define QUILL_WARN_EQUAL(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_WARN_EQUAL(" #L ", " #R ")", tl_warn, ct_equal, equal_impl_frwd, #L,   \
                     L, #R, R)
// For QUILL_CHECK_EQUAL(n, 3) the texts are "n" and "3", and the values follow them separately. An
// argument with a comma outside parentheses, such as a braced list or a template with two
// parameters, must be wrapped in parentheses or it is split.
#define QUILL_CHECK_EQUAL(L, R)                                                                    \
    QUILL_TT_COMPARE("QUILL_CHECK_EQUAL(" #L ", " #R ")", tl_check, ct_equal, equal_impl_frwd, #L, \
                     L, #R, R)
// Suits a size that later indexing relies on: a mismatch stops the case before an element out of
// range is touched.
#define QUILL_REQUIRE_EQUAL(L, R)                                                                  \
    QUILL_TT_COMPARE("QUILL_REQUIRE_EQUAL(" #L ", " #R ")", tl_require, ct_equal, equal_impl_frwd, \
                     #L, L, #R, R)

// L != R, printing both values on failure.
#define QUILL_WARN_NE(L, R)                                                                        \
    QUILL_TT_COMPARE("QUILL_WARN_NE(" #L ", " #R ")", tl_warn, ct_not_equal, ne_impl, #L, L, #R, R)
// Uses its own comparison object and tag instead of negating the equality check, so a failure is
// reported as a broken "not equal". It fails for 4 and 4, and both printed values are then the
// same.
#define QUILL_CHECK_NE(L, R)                                                                       \
    QUILL_TT_COMPARE("QUILL_CHECK_NE(" #L ", " #R ")", tl_check, ct_not_equal, ne_impl, #L, L, #R, \
                     R)
#define QUILL_REQUIRE_NE(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_REQUIRE_NE(" #L ", " #R ")", tl_require, ct_not_equal, ne_impl, #L, L, \
                     #R, R)

// L < R, printing both values on failure.
#define QUILL_WARN_LT(L, R)                                                                        \
    QUILL_TT_COMPARE("QUILL_WARN_LT(" #L ", " #R ")", tl_warn, ct_less, lt_impl, #L, L, #R, R)
// Strict: 2 and 3 pass, 3 and 3 fail.
#define QUILL_CHECK_LT(L, R)                                                                       \
    QUILL_TT_COMPARE("QUILL_CHECK_LT(" #L ", " #R ")", tl_check, ct_less, lt_impl, #L, L, #R, R)
#define QUILL_REQUIRE_LT(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_REQUIRE_LT(" #L ", " #R ")", tl_require, ct_less, lt_impl, #L, L, #R, R)

// L <= R, printing both values on failure.
#define QUILL_WARN_LE(L, R)                                                                        \
    QUILL_TT_COMPARE("QUILL_WARN_LE(" #L ", " #R ")", tl_warn, ct_less_equal, le_impl, #L, L, #R, R)
// Includes the limit: 3 and 3 pass, 4 and 3 fail.
#define QUILL_CHECK_LE(L, R)                                                                       \
    QUILL_TT_COMPARE("QUILL_CHECK_LE(" #L ", " #R ")", tl_check, ct_less_equal, le_impl, #L, L,    \
                     #R, R)
#define QUILL_REQUIRE_LE(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_REQUIRE_LE(" #L ", " #R ")", tl_require, ct_less_equal, le_impl, #L,   \
                     L, #R, R)

// L > R, printing both values on failure.
#define QUILL_WARN_GT(L, R)                                                                        \
    QUILL_TT_COMPARE("QUILL_WARN_GT(" #L ", " #R ")", tl_warn, ct_greater, gt_impl, #L, L, #R, R)
// Swapping the arguments of the "less" check would give the same verdict, but the report would
// then show the values in the other order from the one written.
#define QUILL_CHECK_GT(L, R)                                                                       \
    QUILL_TT_COMPARE("QUILL_CHECK_GT(" #L ", " #R ")", tl_check, ct_greater, gt_impl, #L, L, #R, R)
#define QUILL_REQUIRE_GT(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_REQUIRE_GT(" #L ", " #R ")", tl_require, ct_greater, gt_impl, #L, L,   \
                     #R, R)

// L >= R, printing both values on failure.
#define QUILL_WARN_GE(L, R)                                                                        \
    QUILL_TT_COMPARE("QUILL_WARN_GE(" #L ", " #R ")", tl_warn, ct_greater_equal, ge_impl, #L, L,   \
                     #R, R)
// The limit itself passes: 3 and 3 hold, 2 and 3 do not.
#define QUILL_CHECK_GE(L, R)                                                                       \
    QUILL_TT_COMPARE("QUILL_CHECK_GE(" #L ", " #R ")", tl_check, ct_greater_equal, ge_impl, #L, L, \
                     #R, R)
#define QUILL_REQUIRE_GE(L, R)                                                                     \
    QUILL_TT_COMPARE("QUILL_REQUIRE_GE(" #L ", " #R ")", tl_require, ct_greater_equal, ge_impl,    \
                     #L, L, #R, R)

// The same six comparisons with a message M (streamed: "row " << i) after
// the values: [L != R]. M.
#define QUILL_WARN_EQUAL_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_EQUAL_MESSAGE(" #L ", " #R ", " #M ")", tl_warn,          \
                             ct_equal, equal_impl_frwd, #L, L, #R, R, M)
// In a loop, a message such as "row " << i tells which round failed, which the texts of L and R
// alone do not show. M comes last and is a single argument, so a bare comma in it has to be inside
// parentheses.
#define QUILL_CHECK_EQUAL_MESSAGE(L, R, M)                                                         \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_EQUAL_MESSAGE(" #L ", " #R ", " #M ")", tl_check,        \
                             ct_equal, equal_impl_frwd, #L, L, #R, R, M)
// As the case ends here, the message is the last chance to record the state around the mismatch.
#define QUILL_REQUIRE_EQUAL_MESSAGE(L, R, M)                                                       \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_EQUAL_MESSAGE(" #L ", " #R ", " #M ")", tl_require,    \
                             ct_equal, equal_impl_frwd, #L, L, #R, R, M)
#define QUILL_WARN_NE_MESSAGE(L, R, M)                                                             \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_NE_MESSAGE(" #L ", " #R ", " #M ")", tl_warn,             \
                             ct_not_equal, ne_impl, #L, L, #R, R, M)
// The message helps most here, because two equal printed values say little about where they came
// from.
#define QUILL_CHECK_NE_MESSAGE(L, R, M)                                                            \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_NE_MESSAGE(" #L ", " #R ", " #M ")", tl_check,           \
                             ct_not_equal, ne_impl, #L, L, #R, R, M)
#define QUILL_REQUIRE_NE_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_NE_MESSAGE(" #L ", " #R ", " #M ")", tl_require,       \
                             ct_not_equal, ne_impl, #L, L, #R, R, M)
#define QUILL_WARN_LT_MESSAGE(L, R, M)                                                             \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_LT_MESSAGE(" #L ", " #R ", " #M ")", tl_warn, ct_less,    \
                             lt_impl, #L, L, #R, R, M)
// The message has no part in the verdict: 3 and 3 fail as they do without it.
#define QUILL_CHECK_LT_MESSAGE(L, R, M)                                                            \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_LT_MESSAGE(" #L ", " #R ", " #M ")", tl_check, ct_less,  \
                             lt_impl, #L, L, #R, R, M)
#define QUILL_REQUIRE_LT_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_LT_MESSAGE(" #L ", " #R ", " #M ")", tl_require,       \
                             ct_less, lt_impl, #L, L, #R, R, M)
#define QUILL_WARN_LE_MESSAGE(L, R, M)                                                             \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_LE_MESSAGE(" #L ", " #R ", " #M ")", tl_warn,             \
                             ct_less_equal, le_impl, #L, L, #R, R, M)
// Takes the same tag and comparison object as QUILL_CHECK_LE, so a change to that pair has to be
// made in both families.
#define QUILL_CHECK_LE_MESSAGE(L, R, M)                                                            \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_LE_MESSAGE(" #L ", " #R ", " #M ")", tl_check,           \
                             ct_less_equal, le_impl, #L, L, #R, R, M)
#define QUILL_REQUIRE_LE_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_LE_MESSAGE(" #L ", " #R ", " #M ")", tl_require,       \
                             ct_less_equal, le_impl, #L, L, #R, R, M)
#define QUILL_WARN_GT_MESSAGE(L, R, M)                                                             \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_GT_MESSAGE(" #L ", " #R ", " #M ")", tl_warn, ct_greater, \
                             gt_impl, #L, L, #R, R, M)
// The first argument passed on includes the source of M, so marks of this form differ from those
// of the check without a message.
#define QUILL_CHECK_GT_MESSAGE(L, R, M)                                                            \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_GT_MESSAGE(" #L ", " #R ", " #M ")", tl_check,           \
                             ct_greater, gt_impl, #L, L, #R, R, M)
#define QUILL_REQUIRE_GT_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_GT_MESSAGE(" #L ", " #R ", " #M ")", tl_require,       \
                             ct_greater, gt_impl, #L, L, #R, R, M)
#define QUILL_WARN_GE_MESSAGE(L, R, M)                                                             \
    QUILL_TT_COMPARE_MESSAGE("QUILL_WARN_GE_MESSAGE(" #L ", " #R ", " #M ")", tl_warn,             \
                             ct_greater_equal, ge_impl, #L, L, #R, R, M)
// M is evaluated also when L >= R holds, so a costly call in it is paid on every pass through the
// check.
#define QUILL_CHECK_GE_MESSAGE(L, R, M)                                                            \
    QUILL_TT_COMPARE_MESSAGE("QUILL_CHECK_GE_MESSAGE(" #L ", " #R ", " #M ")", tl_check,           \
                             ct_greater_equal, ge_impl, #L, L, #R, R, M)
#define QUILL_REQUIRE_GE_MESSAGE(L, R, M)                                                          \
    QUILL_TT_COMPARE_MESSAGE("QUILL_REQUIRE_GE_MESSAGE(" #L ", " #R ", " #M ")", tl_require,       \
                             ct_greater_equal, ge_impl, #L, L, #R, R, M)

// L and R differ by at most T percent (of either value).
#define QUILL_WARN_CLOSE(L, R, T)                                                                  \
    QUILL_TT_CLOSE("QUILL_WARN_CLOSE(" #L ", " #R ", " #T ")", tl_warn, ct_close_percent, #L, L,   \
                   #R, R, #T, T)
// With T as 2, the values 100 and 101 pass, as they differ by about 1 percent; with T as 0.5 they
// fail. T is a percentage as it stands, so 0.02 means two hundredths of one percent.
#define QUILL_CHECK_CLOSE(L, R, T)                                                                 \
    QUILL_TT_CLOSE("QUILL_CHECK_CLOSE(" #L ", " #R ", " #T ")", tl_check, ct_close_percent, #L, L, \
                   #R, R, #T, T)
#define QUILL_REQUIRE_CLOSE(L, R, T)                                                               \
    QUILL_TT_CLOSE("QUILL_REQUIRE_CLOSE(" #L ", " #R ", " #T ")", tl_require, ct_close_percent,    \
                   #L, L, #R, R, #T, T)

// L and R differ by at most the fraction T (of either value).
#define QUILL_WARN_CLOSE_FRACTION(L, R, T)                                                         \
    QUILL_TT_CLOSE("QUILL_WARN_CLOSE_FRACTION(" #L ", " #R ", " #T ")", tl_warn,                   \
                   ct_close_fraction, #L, L, #R, R, #T, T)
// The tolerance of 2 percent is written as 0.02 here. The tag ct_close_fraction is all that sets
// this apart from QUILL_CHECK_CLOSE.
#define QUILL_CHECK_CLOSE_FRACTION(L, R, T)                                                        \
    QUILL_TT_CLOSE("QUILL_CHECK_CLOSE_FRACTION(" #L ", " #R ", " #T ")", tl_check,                 \
                   ct_close_fraction, #L, L, #R, R, #T, T)
#define QUILL_REQUIRE_CLOSE_FRACTION(L, R, T)                                                      \
    QUILL_TT_CLOSE("QUILL_REQUIRE_CLOSE_FRACTION(" #L ", " #R ", " #T ")", tl_require,             \
                   ct_close_fraction, #L, L, #R, R, #T, T)

// |V| is at most T.
#define QUILL_WARN_SMALL(V, T)                                                                     \
    QUILL_TT_SMALL("QUILL_WARN_SMALL(" #V ", " #T ")", tl_warn, #V, V, #T, T)
// The limit is absolute and the sign of V does not matter: -0.001 passes with a T of 0.01. This is
// the check for a result expected to be zero, where a relative tolerance is of no use because any
// difference from zero is at least the whole of the other value.
#define QUILL_CHECK_SMALL(V, T)                                                                    \
    QUILL_TT_SMALL("QUILL_CHECK_SMALL(" #V ", " #T ")", tl_check, #V, V, #T, T)
#define QUILL_REQUIRE_SMALL(V, T)                                                                  \
    QUILL_TT_SMALL("QUILL_REQUIRE_SMALL(" #V ", " #T ")", tl_require, #V, V, #T, T)

// L and R have the same bits; a failure names the positions that differ.
#define QUILL_WARN_BITWISE_EQUAL(L, R)                                                             \
    QUILL_TT_BITWISE_EQUAL("QUILL_WARN_BITWISE_EQUAL(" #L ", " #R ")", tl_warn, #L, L, #R, R)
// 5 and 7 are 101 and 111 in binary, so the check fails on a single bit, the one worth 2.
#define QUILL_CHECK_BITWISE_EQUAL(L, R)                                                            \
    QUILL_TT_BITWISE_EQUAL("QUILL_CHECK_BITWISE_EQUAL(" #L ", " #R ")", tl_check, #L, L, #R, R)
#define QUILL_REQUIRE_BITWISE_EQUAL(L, R)                                                          \
    QUILL_TT_BITWISE_EQUAL("QUILL_REQUIRE_BITWISE_EQUAL(" #L ", " #R ")", tl_require, #L, L, #R, R)

// P(ARGS...) is true; ARGS in parentheses: QUILL_CHECK_PREDICATE(is_even, (x)).
#define QUILL_WARN_PREDICATE(P, ARGS)                                                              \
    QUILL_TT_PREDICATE_WITH_ARGS("QUILL_WARN_PREDICATE(" #P ", " #ARGS ")", tl_warn, #P, P, ARGS)
// The parentheses around the arguments make them one macro argument, whatever their number up to
// eight, and they remain in the mark: "QUILL_CHECK_PREDICATE(is_even, (x))".
#define QUILL_CHECK_PREDICATE(P, ARGS)                                                             \
    QUILL_TT_PREDICATE_WITH_ARGS("QUILL_CHECK_PREDICATE(" #P ", " #ARGS ")", tl_check, #P, P, ARGS)
#define QUILL_REQUIRE_PREDICATE(P, ARGS)                                                           \
    QUILL_TT_PREDICATE_WITH_ARGS("QUILL_REQUIRE_PREDICATE(" #P ", " #ARGS ")", tl_require, #P, P,  \
                                 ARGS)

// [LB, LE) and [RB, RE) hold equal elements; a failure names each mismatch.
#define QUILL_WARN_EQUAL_COLLECTIONS(LB, LE, RB, RE)                                               \
    QUILL_TT_EQUAL_COLLECTIONS("QUILL_WARN_EQUAL_COLLECTIONS(" #LB ", " #LE ", " #RB ", " #RE ")", \
                               tl_warn, (#LB, #LE, #RB, #RE), LB, LE, RB, RE)
// The four texts are quoted here and bundled in parentheses, as the inner macro takes them as one
// argument. Each pair of iterators must belong to one range: calling a function that returns a new
// container once for the begin and once for the end gives iterators of two different objects.
#define QUILL_CHECK_EQUAL_COLLECTIONS(LB, LE, RB, RE)                                              \
    QUILL_TT_EQUAL_COLLECTIONS("QUILL_CHECK_EQUAL_COLLECTIONS(" #LB ", " #LE ", " #RB ", " #RE     \
                               ")",                                                                \
                               tl_check, (#LB, #LE, #RB, #RE), LB, LE, RB, RE)
#define QUILL_REQUIRE_EQUAL_COLLECTIONS(LB, LE, RB, RE)                                            \
    QUILL_TT_EQUAL_COLLECTIONS("QUILL_REQUIRE_EQUAL_COLLECTIONS(" #LB ", " #LE ", " #RB ", " #RE   \
                               ")",                                                                \
                               tl_require, (#LB, #LE, #RB, #RE), LB, LE, RB, RE)

// The statement S throws an exception of type E.
#define QUILL_WARN_THROW(S, E)                                                                     \
    QUILL_TT_THROW("QUILL_WARN_THROW(" #S ", " #E ")", tl_warn, #S " throws " #E, S, E)
// The text reads as a claim, for example "parse(s) throws std::invalid_argument". An exception
// type with a bare comma needs an alias, since parentheses around it would not be valid in the
// catch clause.
#define QUILL_CHECK_THROW(S, E)                                                                    \
    QUILL_TT_THROW("QUILL_CHECK_THROW(" #S ", " #E ")", tl_check, #S " throws " #E, S, E)
// Code after this check can rely on S having thrown an E, since in the other cases the test case
// does not get past it.
#define QUILL_REQUIRE_THROW(S, E)                                                                  \
    QUILL_TT_THROW("QUILL_REQUIRE_THROW(" #S ", " #E ")", tl_require, #S " throws " #E, S, E)

// The statement S throws nothing.
#define QUILL_WARN_NO_THROW(S)                                                                     \
    QUILL_TT_NO_THROW("QUILL_WARN_NO_THROW(" #S ")", tl_warn, #S " does not throw", S)
// A QUILL_REQUIRE failing inside S still ends the test case: the exception execution_aborted is
// let through and does not count against this check.
#define QUILL_CHECK_NO_THROW(S)                                                                    \
    QUILL_TT_NO_THROW("QUILL_CHECK_NO_THROW(" #S ")", tl_check, #S " does not throw", S)
#define QUILL_REQUIRE_NO_THROW(S)                                                                  \
    QUILL_TT_NO_THROW("QUILL_REQUIRE_NO_THROW(" #S ")", tl_require, #S " does not throw", S)

// S throws an E for which the predicate P(e) is true.
#define QUILL_WARN_EXCEPTION(S, E, P)                                                              \
    QUILL_TT_EXCEPTION("QUILL_WARN_EXCEPTION(" #S ", " #E ", " #P ")", tl_warn,                    \
                       #S " throws " #E " accepted by " #P, S, E, P)
// P is written as a name without arguments, such as has_code_7, and is given the caught exception
// as an E const&. The printed text then ends in "accepted by has_code_7".
#define QUILL_CHECK_EXCEPTION(S, E, P)                                                             \
    QUILL_TT_EXCEPTION("QUILL_CHECK_EXCEPTION(" #S ", " #E ", " #P ")", tl_check,                  \
                       #S " throws " #E " accepted by " #P, S, E, P)
#define QUILL_REQUIRE_EXCEPTION(S, E, P)                                                           \
    QUILL_TT_EXCEPTION("QUILL_REQUIRE_EXCEPTION(" #S ", " #E ", " #P ")", tl_require,              \
                       #S " throws " #E " accepted by " #P, S, E, P)

// The statement S ends its process other than by exiting with code 0 (an
// abort, std::terminate, a fault, a non-zero exit) and its standard error
// contains the text T ("" matches any). S runs in a child process that runs
// the current test case again up to this check, so nothing it does reaches
// this process.
#define QUILL_WARN_DEATH(S, T)                                                                     \
    QUILL_TT_DEATH("QUILL_WARN_DEATH(" #S ", " #T ")", tl_warn, #S " dies", S, dies_with(T))
// A statement that returns, throws or exits with code 0 does not count as a death. T is evaluated
// also in a process that does not run S, so it should have no side effects that matter. The
// printed text names S alone, as in "std::abort() dies".
#define QUILL_CHECK_DEATH(S, T)                                                                    \
    QUILL_TT_DEATH("QUILL_CHECK_DEATH(" #S ", " #T ")", tl_check, #S " dies", S, dies_with(T))
#define QUILL_REQUIRE_DEATH(S, T)                                                                  \
    QUILL_TT_DEATH("QUILL_REQUIRE_DEATH(" #S ", " #T ")", tl_require, #S " dies", S, dies_with(T))

// The statement S ends its process by exiting with code C (see
// QUILL_CHECK_DEATH for how it runs).
#define QUILL_WARN_EXIT(S, C)                                                                      \
    QUILL_TT_DEATH("QUILL_WARN_EXIT(" #S ", " #C ")", tl_warn, #S " exits with code " #C, S,       \
                   exits_with(C))
// Unlike QUILL_CHECK_DEATH this can expect code 0, and an abort does not satisfy it because the
// process did not exit by itself. The code is printed as written: with EXIT_FAILURE the text ends
// in that name, while exits_with receives its value.
#define QUILL_CHECK_EXIT(S, C)                                                                     \
    QUILL_TT_DEATH("QUILL_CHECK_EXIT(" #S ", " #C ")", tl_check, #S " exits with code " #C, S,     \
                   exits_with(C))
#define QUILL_REQUIRE_EXIT(S, C)                                                                   \
    QUILL_TT_DEATH("QUILL_REQUIRE_EXIT(" #S ", " #C ")", tl_require, #S " exits with code " #C, S, \
                   exits_with(C))

// One expression, usually a comparison (a == b, a < b, ...); a failure
// prints the values of both sides.
#define QUILL_TEST_WARN(...)                                                                       \
    QUILL_TT_BUILT("QUILL_TEST_WARN(" #__VA_ARGS__ ")", tl_warn, #__VA_ARGS__, __VA_ARGS__)
// With n equal to 3, QUILL_TEST(n + 1 == 5) captures 4 on the left and 5 on the right, so the
// failure can show the computed 4 beside the source text "n + 1 == 5". Being a statement, it
// cannot be used inside an expression, where QUILL_CHECK can.
#define QUILL_TEST(...)                                                                            \
    QUILL_TT_BUILT("QUILL_TEST(" #__VA_ARGS__ ")", tl_check, #__VA_ARGS__, __VA_ARGS__)
// The level has no influence on how the expression is built; only the last argument of check_built
// differs.
#define QUILL_TEST_REQUIRE(...)                                                                    \
    QUILL_TT_BUILT("QUILL_TEST_REQUIRE(" #__VA_ARGS__ ")", tl_require, #__VA_ARGS__, __VA_ARGS__)

// ---- messages, checkpoints and context ----------------------------------------

// Writes M to the log at level message.
#define QUILL_TEST_MESSAGE(M) QUILL_TT_DETAIL::log_message(__FILE__, __LINE__, QUILL_TT_LAZY(M))

// Marks this place with text M; a later crash report names the last checkpoint.
#define QUILL_TEST_CHECKPOINT(M)                                                                   \
    QUILL_TT_DETAIL::set_checkpoint(__FILE__, __LINE__, QUILL_TT_LAZY(M))

// Marks this place without a text.
#define QUILL_TEST_PASSPOINT() QUILL_TT_DETAIL::set_passpoint(__FILE__, __LINE__)

// Context for every assertion of the statement or block that follows:
//   QUILL_TEST_CONTEXT("row " << i) { QUILL_CHECK(...); }
#define QUILL_TEST_CONTEXT(M)                                                                      \
    if (QUILL_TT_DETAIL::context_frame const QUILL_TT_JOIN(quill_tt_context_, __LINE__) =          \
            QUILL_TT_DETAIL::context_frame(QUILL_TT_LAZY(M)))

// Context for the next assertion only.
#define QUILL_TEST_INFO(M) QUILL_TT_DETAIL::add_info(QUILL_TT_LAZY(M))

// Records a failure with message M; the test case goes on.
#define QUILL_ERROR(M)                                                                             \
    static_cast<void>(QUILL_TT_DETAIL::report_assertion(false, QUILL_TT_LAZY(M), __FILE__,         \
                                                        __LINE__, QUILL_TT_DETAIL::tl_check,       \
                                                        QUILL_TT_DETAIL::ct_message))
// Records a failure with message M and ends the test case.
#define QUILL_FAIL(M)                                                                              \
    static_cast<void>(QUILL_TT_DETAIL::report_assertion(false, QUILL_TT_LAZY(M), __FILE__,         \
                                                        __LINE__, QUILL_TT_DETAIL::tl_require,     \
                                                        QUILL_TT_DETAIL::ct_message))

// True when the preprocessor symbol is defined.
#define QUILL_IS_DEFINED(symbol)                                                                   \
    QUILL_TT_DETAIL::is_defined_impl(#symbol, QUILL_TT_STRINGIZE(= symbol))
// Expands its arguments before they are quoted: for __LINE__ it gives the number, where the inner
// macro alone would give the text "__LINE__". It is variadic because the value of a symbol may
// itself contain commas.
#define QUILL_TT_STRINGIZE(...) QUILL_TT_STRINGIZE_I(__VA_ARGS__)
// For QUILL_IS_DEFINED(FOO) the first text is "FOO" and the second comes from here: "= FOO" when
// FOO is not defined, "= 1" when it is defined as 1, and "=" when it is defined as nothing.
// Comparing the two shows whether expansion changed the name. The "=" in front keeps the argument
// from being empty in the last case.
#define QUILL_TT_STRINGIZE_I(...) #__VA_ARGS__

#endif
