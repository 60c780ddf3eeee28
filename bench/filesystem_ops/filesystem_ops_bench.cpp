// Times each row's loops side by side in one run and prints the ratios.
// Arguments: a scale for the entry counts (1 by default: directories of
// 20,000 and 100,000 entries, trees of 100,000 and 10,000 files), then,
// optionally, a directory holding flat20000 and flat100000 made beforehand
// (make_listing_dirs.sh; under Wine making them through it is very slow).
#include <quill/filesystem.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qfs = quill::filesystem;
namespace sfs = std::filesystem;

namespace {

// Seconds from the performance counter, meaningful only as a difference between two calls. With a
// frequency of 10,000,000 ticks a second, 25,000,000 ticks give 2.5.
double now_seconds() {
    // The frequency is fixed while the system runs, so it is asked for once and later calls cost
    // one counter query.
    static LARGE_INTEGER const frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// The best of `runs` timings of each body, taken in turns so that a slow
// spell of the machine falls on all of them; `prepare` runs untimed first.
std::vector<double> best_of(int runs, std::vector<std::function<void()>> const& bodies,
                            std::function<void()> const& prepare = {}) {
    // The start value is larger than real timings, so the first run replaces it; with `runs` at 0
    // it would come back unchanged.
    std::vector<double> best(bodies.size(), 1e300);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            // Runs before each body, not once per round: for bodies A and B the order is prepare,
            // A, prepare, B. A body may therefore destroy what `prepare` built.
            if (prepare)
                prepare();
            double const start = now_seconds();
            bodies[k]();
            best[k] = std::min(best[k], now_seconds() - start);
        }
    }
    return best;
}

// Keeps a result alive so that the loops are not optimised away.
volatile std::uint64_t sink;

void make_file(std::wstring const& p) {
    // CREATE_NEW fails when the file exists, so a tree must be gone before it is built again;
    // otherwise the program ends here.
    HANDLE const h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot create a file (error %lu)\n", GetLastError());
        std::exit(1);
    }
    DWORD written = 0;
    // One byte per file, so the sizes of n files add up to n.
    WriteFile(h, "x", 1, &written, nullptr);
    CloseHandle(h);
}

// `dirs` directories of `files` files each, below `root`.
void make_tree(std::wstring const& root, int dirs, int files) {
    // CreateDirectoryW makes only the last component, so the parent of `root` must exist and each
    // level is created before what lies in it.
    CreateDirectoryW(root.c_str(), nullptr);
    for (int d = 0; d < dirs; ++d) {
        std::wstring const dir = root + L"\\d" + std::to_wstring(d);
        CreateDirectoryW(dir.c_str(), nullptr);
        for (int f = 0; f < files; ++f)
            make_file(dir + L"\\f" + std::to_wstring(f));
    }
}

// Files are named f0 to f(n-1), directly in `root`, whose parent must exist.
void make_flat(std::wstring const& root, int files) {
    CreateDirectoryW(root.c_str(), nullptr);
    for (int f = 0; f < files; ++f)
        make_file(root + L"\\f" + std::to_wstring(f));
}

// What each listing row reads of an entry besides its type.
enum class reading { type, size_by_path, size_and_time };

// The suffix for a row's name; the return after the switch covers values outside the enumeration.
char const* reading_name(reading r) {
    switch (r) {
    case reading::type:
        return " + type";
    case reading::size_by_path:
        return " + file_size(p)";
    case reading::size_and_time:
        return " + entry size, time";
    }
    return "";
}

// The baseline: every reading comes from the data the find calls fill in, with no further call per
// file. A directory that can't be opened gives 0.
std::uint64_t bare_listing(std::wstring const& dir, reading r) {
    std::uint64_t n = 0;
    WIN32_FIND_DATAW data;
    HANDLE const h = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        wchar_t const* name = data.cFileName;
        // Skips "." and ".." only; a name such as "..a" passes, since its third character is not
        // the terminator. In this do-while, `continue` still goes through FindNextFileW, so the
        // listing advances.
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301.
        std::uint64_t const size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        std::uint64_t const time = (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                   data.ftLastWriteTime.dwLowDateTime;
        n += r == reading::type ? 1 : r == reading::size_by_path ? size : size + time;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return n;
}

std::uint64_t quill_listing(std::wstring const& dir, reading r) {
    std::uint64_t n = 0;
    for (qfs::directory_iterator it(dir), end; it != end; ++it) {
        // Only regular files count, which matches the directories skipped in bare_listing.
        if (!it->is_regular_file())
            continue;
        if (r == reading::type)
            ++n;
        else if (r == reading::size_by_path)
            n += qfs::file_size(it->path());
        else
            n += it->file_size() + std::uint64_t(it->last_write_time());
    }
    return n;
}

std::uint64_t std_listing(std::wstring const& dir, reading r) {
    std::uint64_t n = 0;
    for (sfs::directory_entry const& e : sfs::directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        if (r == reading::type)
            ++n;
        else if (r == reading::size_by_path)
            n += e.file_size();
        else
            n += e.file_size() + std::uint64_t(e.last_write_time().time_since_epoch().count());
    }
    return n;
}

void print_header() {
    std::printf("%-44s %10s %10s %10s %9s %9s\n", "row", "quill ms", "bare ms", "std ms", "q/bare",
                "q/std");
}

void print_row(char const* name, double quill, double bare, double std_time) {
    if (bare > 0)
        std::printf("%-44s %10.2f %10.2f %10.2f %9.2f %9.2f\n", name, quill * 1e3, bare * 1e3,
                    std_time * 1e3, quill / bare, quill / std_time);
    else
        std::printf("%-44s %10.2f %10s %10.2f %9s %9.2f\n", name, quill * 1e3, "-", std_time * 1e3,
                    "-", quill / std_time);
}

} // namespace

std::uint64_t quill_walk(std::wstring const& tree) {
    std::uint64_t n = 0;
    // The test yields 0 or 1, so the sum is the number of regular files at all depths.
    for (qfs::recursive_directory_iterator it(tree), end; it != end; ++it)
        n += it->is_regular_file();
    return n;
}

std::uint64_t std_walk(std::wstring const& tree) {
    std::uint64_t n = 0;
    for (sfs::recursive_directory_iterator it(tree), end; it != end; ++it)
        n += it->is_regular_file();
    return n;
}

int main(int argc, char** argv) {
    double const scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    // Scale 0.5 turns 20000 into 10000; a scale of 0, which atof also gives for text that is no
    // number, still leaves one entry.
    auto const count = [&](int n) { return std::max(1, int(n * scale)); };
    int const runs = 5;

    std::wstring const root =
        (qfs::temp_directory_path() / qfs::unique_path(L"quill-bench-%%%%-%%%%")).native();
    // Needed even with a prepared directory, since the trees below are always built under `root`.
    CreateDirectoryW(root.c_str(), nullptr);
    print_header();

    std::wstring const prepared = argc > 2 ? qfs::path(argv[2]).native() : std::wstring();
    for (int const n : {count(20000), count(100000)}) {
        // The name carries the scaled count: at scale 0.5 a prepared directory must hold flat10000
        // and flat50000.
        std::wstring const dir =
            (prepared.empty() ? root : prepared) + L"\\flat" + std::to_wstring(n);
        if (prepared.empty())
            make_flat(dir, n);
        for (reading const r : {reading::type, reading::size_by_path, reading::size_and_time}) {
            // Results come back in the order of the bodies: t[0] quill, t[1] bare, t[2] std. The
            // lambdas capture by reference, which holds because they run only within this call.
            auto const t = best_of(runs, {[&] { sink = quill_listing(dir, r); },
                                          [&] { sink = bare_listing(dir, r); },
                                          [&] { sink = std_listing(dir, r); }});
            std::string const name = "directory_iterator " + std::to_string(n) + reading_name(r);
            print_row(name.c_str(), t[0], t[1], t[2]);
        }
        // A prepared directory belongs to the caller and is left as it was.
        if (prepared.empty())
            qfs::remove_all(dir);
    }

    {
        int const files = count(100000);
        std::wstring const tree = root + L"\\tree";
        // At scale 1 this is 100 directories of 1000 files; below 100 files each directory still
        // gets one.
        make_tree(tree, 100, std::max(1, files / 100));
        auto const t =
            best_of(runs, {[&] { sink = quill_walk(tree); }, [&] { sink = std_walk(tree); }});
        std::string const name = "recursive_directory_iterator " + std::to_string(files);
        print_row(name.c_str(), t[0], 0, t[1]);
        qfs::remove_all(tree);
    }

    {
        int const files = count(10000);
        std::wstring const tree = root + L"\\small";
        std::wstring const copy = root + L"\\copy";
        int const dirs = 10;
        auto const build = [&] { make_tree(tree, dirs, std::max(1, files / dirs)); };
        // Each removal consumes the tree, so `build` makes a fresh one, untimed, before every
        // body.
        auto const removal = best_of(
            3, {[&] { sink = qfs::remove_all(tree); }, [&] { sink = sfs::remove_all(tree); }},
            build);
        std::string const name = "remove_all " + std::to_string(files);
        print_row(name.c_str(), removal[0], 0, removal[1]);

        // The last timed removal left no tree, so the copy rows need a new source.
        build();
        // Each copy must start without a target, or it would meet the files of the copy before it.
        auto const clear = [&] { qfs::remove_all(copy); };
        auto const copying = best_of(3,
                                     {[&] { qfs::copy(tree, copy, qfs::copy_options::recursive); },
                                      [&] { sfs::copy(tree, copy, sfs::copy_options::recursive); }},
                                     clear);
        std::string const copy_name = "copy recursive " + std::to_string(files);
        print_row(copy_name.c_str(), copying[0], 0, copying[1]);
        // `clear` runs only before a body, so the last copy is still there.
        qfs::remove_all(copy);
        qfs::remove_all(tree);
    }
    qfs::remove_all(root);
    return 0;
}
