// The shared types: basic_cstring, function, exception and wrapexcept, and
// the string stream the headers format with.
#include "minitest.hpp"

#include <quill/bad_function_call.hpp>
#include <quill/detail/string_ostream.hpp>
#include <quill/exception.hpp>
#include <quill/function.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <array>
#include <iomanip>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using quill::cstring;

MINITEST_CASE(cstring_views_without_owning) {
    cstring empty;
    MINITEST_CHECK(empty.empty());
    MINITEST_CHECK_EQUAL(empty.size(), 0u);
    // A null pointer gives an empty view; its length must not be measured, as there is nothing to
    // read.
    MINITEST_CHECK(cstring(static_cast<char const*>(nullptr)).empty());

    char const text[] = "hello world";
    cstring whole(text);
    MINITEST_CHECK_EQUAL(whole.size(), 11u);
    // Comparing addresses and not characters shows that nothing was copied. The end is 11 past the
    // start, so the terminator is not part of the view.
    MINITEST_CHECK(whole.begin() == text);
    MINITEST_CHECK(whole.end() == text + 11);
    MINITEST_CHECK_EQUAL(whole[4], 'o');

    cstring part(text, 5);
    MINITEST_CHECK(part == "hello");
    MINITEST_CHECK(part != whole);
    // The second pointer is one past the last character: offsets 6 to 11 are "world".
    cstring range(text + 6, text + 11);
    MINITEST_CHECK(range == std::string("world"));
    MINITEST_CHECK(std::string("world") == range);

    // The view points into the string's own buffer, so owner has to outlive it and stay unmodified
    // while it is used.
    std::string owner = "from a string";
    cstring view(owner);
    MINITEST_CHECK(view.begin() == owner.data());
    MINITEST_CHECK_EQUAL(view.str(), owner);
}

// Neither array has a terminator, so a comparison that looked for one would read past the end. The
// first three characters are equal, and the views differ only when the fourth is counted in.
MINITEST_CASE(cstring_equality_is_length_then_bytes) {
    char const a[] = {'a', 'b', 'c'};
    char const b[] = {'a', 'b', 'c', 'd'};
    MINITEST_CHECK(cstring(a, 3) == cstring(b, 3));
    MINITEST_CHECK(cstring(a, 3) != cstring(b, 4));
    // A view made from nothing equals one of an empty literal, though their pointers may differ.
    MINITEST_CHECK(cstring() == cstring(""));
    MINITEST_CHECK(cstring("abd") != cstring("abc"));
}

// The view starts and ends inside a longer text, so output has to stop by length: offset 1 and
// size 3 give "bcd". The default view writes nothing.
MINITEST_CASE(cstring_streams_only_its_characters) {
    char const text[] = "abcdef";
    std::ostringstream os;
    os << '[' << cstring(text + 1, 3) << ']' << cstring();
    MINITEST_CHECK_EQUAL(os.str(), std::string("[bcd]"));
}

// Trimming moves the ends of the view, and positions count from the new start: two hyphens and the
// eight characters of "run_test" put '=' at 10 and "a/b" at 11.
MINITEST_CASE(cstring_trims_and_searches) {
    cstring s("  --run_test=a/b  ");
    s.trim();
    MINITEST_CHECK(s == "--run_test=a/b");
    MINITEST_CHECK(s.starts_with("--"));
    MINITEST_CHECK(s.ends_with("a/b"));
    MINITEST_CHECK_EQUAL(s.find('='), 10u);
    MINITEST_CHECK_EQUAL(s.find("a/b"), 11u);
    MINITEST_CHECK_EQUAL(s.find("zz"), cstring::npos);
    MINITEST_CHECK(s.substr(2, 8) == "run_test");
    // A start past the end gives an empty view, where std::string::substr would throw.
    MINITEST_CHECK(s.substr(100).empty());
    cstring t("abc");
    // Trimming by count stops at the other end: one off the left leaves two characters, and five
    // off the right leaves none, not a negative size.
    t.trim_left(1);
    t.trim_right(5);
    MINITEST_CHECK(t.empty());
}

MINITEST_CASE(function_calls_copies_and_moves_its_target) {
    quill::function<int()> empty;
    MINITEST_CHECK(!empty);

    int calls = 0;
    quill::function<int()> small = [&calls] { return ++calls; };
    MINITEST_CHECK_EQUAL(small(), 1);
    // The copy holds its own lambda, but that lambda refers to the same calls, so it carries on at
    // 2.
    quill::function<int()> copy = small;
    MINITEST_CHECK_EQUAL(copy(), 2);

    // Too large for the inline buffer: lives on the heap, copied deeply.
    std::array<int, 16> big{};
    big[15] = 7;
    // mutable lets each call change the captured array, which belongs to that one target: large
    // returns 7 and 8, and large_copy still starts at 7.
    quill::function<int()> large = [big]() mutable { return big[15]++; };
    quill::function<int()> large_copy = large;
    MINITEST_CHECK_EQUAL(large(), 7);
    MINITEST_CHECK_EQUAL(large(), 8);
    MINITEST_CHECK_EQUAL(large_copy(), 7);

    // The target moves along with its state, so the count goes on at 9.
    quill::function<int()> moved = std::move(large);
    MINITEST_CHECK(!large); // NOLINT(bugprone-use-after-move): a moved-from function is empty
    MINITEST_CHECK_EQUAL(moved(), 9);

    // Exchanges a small target with a large one. The array lambda goes on at 10 under its new
    // name, and the counting lambda, after two calls, returns 3.
    small.swap(moved);
    MINITEST_CHECK_EQUAL(small(), 10);
    MINITEST_CHECK_EQUAL(moved(), 3);

    quill::function<int(int, int)> add = [](int a, int b) { return a + b; };
    MINITEST_CHECK_EQUAL(add(2, 3), 5);
    // A null function pointer makes an empty function, not one that fails when called.
    int (*null_pointer)() = nullptr;
    MINITEST_CHECK(!quill::function<int()>(null_pointer));
}

namespace {
int forty_two() {
    return 42;
}
} // namespace

MINITEST_CASE(function_holds_a_plain_function) {
    quill::function<int()> by_name = forty_two;
    quill::function<int()> by_pointer = &forty_two;
    MINITEST_CHECK_EQUAL(by_name(), 42);
    MINITEST_CHECK_EQUAL(by_pointer(), 42);
}

// The use count stands for the number of live targets: the local pointer, f and g make 3,
// assigning nullptr to g leaves 2, and the end of the block leaves 1. A leaked target would keep
// the count too high.
MINITEST_CASE(function_destroys_its_target_once) {
    auto tracker = std::make_shared<int>(0);
    {
        quill::function<void()> f = [tracker] {};
        quill::function<void()> g = f;
        MINITEST_CHECK_EQUAL(tracker.use_count(), 3);
        g = nullptr;
        MINITEST_CHECK_EQUAL(tracker.use_count(), 2);
    }
    MINITEST_CHECK_EQUAL(tracker.use_count(), 1);
}

MINITEST_CASE(empty_function_call_throws_with_location) {
    quill::function<void()> empty;
    MINITEST_CHECK_THROWS(empty(), quill::bad_function_call, [](quill::bad_function_call const& e) {
        MINITEST_CHECK_EQUAL(std::string(e.what()), std::string("call to empty quill::function"));
        // The cast looks at the object actually thrown, whose quill::exception part carries the
        // origin. The checks below test q first, so a failed cast is reported and not
        // dereferenced.
        auto const* q = dynamic_cast<quill::exception const*>(&e);
        MINITEST_CHECK(q != nullptr);
        MINITEST_CHECK(q && q->origin_line() > 0);
        // The recorded place is the throw inside the header, not the line that made the call.
        MINITEST_CHECK(q &&
                       std::string(q->origin_file()).find("function.hpp") != std::string::npos);
    });
    // It is a quill::wrapexcept<quill::bad_function_call>.
    MINITEST_CHECK_THROWS(empty(), quill::wrapexcept<quill::bad_function_call>, [](auto const&) {});
}

namespace {
// Needs no definition: it only makes this errinfo type distinct from others that also hold an int.
struct tag_answer;
using errinfo_answer = quill::error_info<tag_answer, int>;

// The second base gives the error somewhere to keep attached information, while handlers can still
// catch it as a standard exception.
struct lookup_error : std::out_of_range, quill::exception {
    lookup_error() : std::out_of_range("out") {}
};
} // namespace

MINITEST_CASE(throw_exception_records_origin_and_information) {
    // The throw has to stay exactly two lines below this one, so a line added in between breaks
    // the check of origin_line().
    int const line = __LINE__ + 2;
    try {
        QUILL_THROW_EXCEPTION(lookup_error() << errinfo_answer(42));
    } catch (std::out_of_range const& e) {
        // Caught as the standard base, then cast across to the other base of the same object.
        auto const& q = dynamic_cast<quill::exception const&>(e);
        MINITEST_CHECK_EQUAL(q.origin_line(), line);
        MINITEST_CHECK(std::string(q.origin_file()).find("shared_types_test.cpp") !=
                       std::string::npos);
        MINITEST_CHECK(std::string(q.origin_function()).find("throw_exception_records") !=
                       std::string::npos);
        int const* answer = q.get_info<errinfo_answer>();
        MINITEST_CHECK(answer && *answer == 42);
        // The given header comes first, followed by one line per attached value that ends in "] =
        // 42". The raw pointer is kept because the last check compares addresses, not text.
        char const* diagnostic = q.diagnostic_information("header\n");
        std::string const text = diagnostic;
        MINITEST_CHECK(text.rfind("header\n[", 0) == 0);
        MINITEST_CHECK(text.find("] = 42\n") != std::string::npos);
        // The container keeps the text it returned.
        MINITEST_CHECK(q.error_info_container()->cached_diagnostic() == diagnostic);
    }
}

// Built directly and not through the throw macro, so no origin is set: both names are null, the
// line is -1, and with nothing attached there is no container either.
MINITEST_CASE(exception_without_origin_is_unknown) {
    quill::wrapexcept<std::runtime_error> e(std::runtime_error("plain"));
    quill::exception const& q = e;
    MINITEST_CHECK(q.origin_file() == nullptr);
    MINITEST_CHECK(q.origin_function() == nullptr);
    MINITEST_CHECK_EQUAL(q.origin_line(), -1);
    MINITEST_CHECK(q.error_info_container() == nullptr);
}

MINITEST_CASE(string_ostream_writes_as_ostringstream_does) {
    // Each writes once to both streams; the put area holds 64 characters,
    // so the long ones and the run of single characters cross it.
    void (*const writes[])(std::ostream&) = {
        [](std::ostream&) {},
        [](std::ostream& os) { os << "short" << ' ' << 42 << ' ' << -1.5 << ' ' << true; },
        [](std::ostream& os) { os << std::string(200, 'x') << "|" << std::string(63, 'y'); },
        [](std::ostream& os) {
            // 150 single characters pass the 64-character boundary twice, at 64 and at 128.
            for (int i = 0; i < 150; ++i)
                os << static_cast<char>('a' + i % 26);
        },
        [](std::ostream& os) {
            // Gives "0xff", then "0x7" padded on the right to 10 characters. The width holds for
            // that one value only, so the bar follows at once, and 0.1 prints with 17 digits.
            os << std::hex << std::showbase << 255 << ' ' << std::setw(10) << std::left << 7 << '|'
               << std::setprecision(17) << 0.1;
        },
    };
    // Each writer gets a fresh pair of streams, so format flags set by one do not reach the next.
    for (auto write : writes) {
        quill::detail::string_ostream ours;
        std::ostringstream theirs;
        write(ours);
        write(theirs);
        MINITEST_CHECK_EQUAL(ours.text(), theirs.str());
        ours << "more"; // goes on after the text was asked for
        theirs << "more";
        MINITEST_CHECK_EQUAL(ours.text(), theirs.str());
    }
}

MINITEST_MAIN()
