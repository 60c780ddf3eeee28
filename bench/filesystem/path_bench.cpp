// Lexical path work side by side with std::filesystem::path on the same
// texts. The semantics differ in detail (Windows rules here, POSIX rules in
// the standard library on Linux); the ratios show the cost of the same kind
// of work.
#include <quill/filesystem/detail/utf8_codecvt_facet.hpp>
#include <quill/filesystem/path.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <locale>
#include <string>

namespace {

namespace qfs = quill::filesystem;
namespace sfs = std::filesystem;

wchar_t const* const wide_text = L"/usr/local/share/quill/tests/data/../output/./report.xml";
char const* const narrow_text = "/usr/local/share/quill/tests/data/../output/./report.xml";

template <class Path>
void iterate(benchmark::State& state, Path const& p) {
    for (auto _ : state) {
        std::size_t n = 0;
        for (auto const& e : p)
            n += e.native().size();
        benchmark::DoNotOptimize(n);
    }
}

void quill_iterate(benchmark::State& state) {
    iterate(state, qfs::path(wide_text));
}
void std_iterate(benchmark::State& state) {
    iterate(state, sfs::path(narrow_text));
}

template <class Path>
void decompose(benchmark::State& state, Path const& p) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.filename());
        benchmark::DoNotOptimize(p.parent_path());
        benchmark::DoNotOptimize(p.extension());
        benchmark::DoNotOptimize(p.root_path());
    }
}

void quill_decompose(benchmark::State& state) {
    decompose(state, qfs::path(wide_text));
}
void std_decompose(benchmark::State& state) {
    decompose(state, sfs::path(narrow_text));
}

template <class Path>
void normalise(benchmark::State& state, Path const& p) {
    for (auto _ : state)
        benchmark::DoNotOptimize(p.lexically_normal());
}

void quill_lexically_normal(benchmark::State& state) {
    normalise(state, qfs::path(wide_text));
}
void std_lexically_normal(benchmark::State& state) {
    normalise(state, sfs::path(narrow_text));
}

template <class Path>
void compare(benchmark::State& state, Path const& a, Path const& b) {
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
}

void quill_compare(benchmark::State& state) {
    compare(state, qfs::path(wide_text),
            qfs::path(L"/usr/local/share/quill/tests/data/../output/./report.xsl"));
}
void std_compare(benchmark::State& state) {
    compare(state, sfs::path(narrow_text),
            sfs::path("/usr/local/share/quill/tests/data/../output/./report.xsl"));
}

template <class Path, class Text>
void append(benchmark::State& state, Text const* base, Text const* name) {
    for (auto _ : state) {
        Path p(base);
        p /= name;
        benchmark::DoNotOptimize(p);
    }
}

void quill_append(benchmark::State& state) {
    append<qfs::path>(state, L"/usr/local/share", L"quill");
}
void std_append(benchmark::State& state) {
    append<sfs::path>(state, "/usr/local/share", "quill");
}

// Wide text to a narrow string: the UTF-8 facet through the path locale
// against the standard library's conversion of a wide path (on Linux the
// standard path converts when it is built, so both build one per round).
void quill_to_narrow(benchmark::State& state) {
    std::locale const previous =
        qfs::path::imbue(std::locale(std::locale(), new qfs::detail::utf8_codecvt_facet));
    std::wstring const text(wide_text);
    for (auto _ : state)
        benchmark::DoNotOptimize(qfs::path(text).string());
    qfs::path::imbue(previous);
}

void std_to_narrow(benchmark::State& state) {
    std::wstring const text(wide_text);
    for (auto _ : state)
        benchmark::DoNotOptimize(sfs::path(text).string());
}

} // namespace

BENCHMARK(quill_iterate);
BENCHMARK(std_iterate);
BENCHMARK(quill_decompose);
BENCHMARK(std_decompose);
BENCHMARK(quill_lexically_normal);
BENCHMARK(std_lexically_normal);
BENCHMARK(quill_compare);
BENCHMARK(std_compare);
BENCHMARK(quill_append);
BENCHMARK(std_append);
BENCHMARK(quill_to_narrow);
BENCHMARK(std_to_narrow);
