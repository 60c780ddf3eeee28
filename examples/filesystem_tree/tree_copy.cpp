// Copies a directory tree and sums the sizes of its files with the filesystem
// library. It builds its own input in a fresh folder under the temporary
// directory, walks it with recursive_directory_iterator, mirrors it folder by
// folder, shows both ways of handling an error, and removes everything again.
#include <quill/filesystem.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = quill::filesystem;

namespace {

void write_file(fs::path const& p, std::string const& text) {
    std::ofstream(p.string(), std::ios::binary) << text;
}

// [make_input]
// A small tree: two text files in docs, an empty folder, a 4 KiB file.
void make_input(fs::path const& root) {
    fs::create_directories(root / "docs" / "drafts");
    fs::create_directory(root / "images");
    write_file(root / "readme.txt", "Quill tree walk example\n");
    write_file(root / "docs" / "guide.txt", "one\ntwo\nthree\n");
    write_file(root / "docs" / "notes.txt", "notes\n");
    write_file(root / "images" / "logo.bin", "");
    fs::resize_file(root / "images" / "logo.bin", 4096);
}
// [make_input]

struct copy_result {
    std::vector<std::string> lines; // one per entry, relative to the root
    std::uintmax_t bytes = 0;
    int files = 0;
};

// [walk]
// Mirrors `from` into `to` (which must not exist yet) and sums file sizes.
copy_result copy_tree(fs::path const& from, fs::path const& to) {
    copy_result result;
    fs::create_directory(to);
    for (fs::recursive_directory_iterator it(from), end; it != end; ++it) {
        fs::path const& source = it->path();
        fs::path const relative = source.lexically_relative(from);
        fs::path const target = to / relative;
        if (it->is_directory()) {
            fs::create_directory(target);
            result.lines.push_back(relative.generic_string() + "/");
        } else if (it->is_regular_file()) {
            fs::copy_file(source, target);
            std::uintmax_t const size = fs::file_size(source);
            result.bytes += size;
            ++result.files;
            result.lines.push_back(relative.generic_string() + "  " + std::to_string(size));
        }
    }
    // The order of a directory listing is the file system's: sort for people.
    std::sort(result.lines.begin(), result.lines.end());
    return result;
}
// [walk]

} // namespace

int main() {
    fs::path const work = fs::temp_directory_path() / fs::unique_path("quill-tree-%%%%-%%%%");
    fs::path const source = work / "source";
    fs::path const copy = work / "copy";
    make_input(source);

    copy_result const copied = copy_tree(source, copy);
    for (std::string const& line : copied.lines)
        std::cout << line << "\n";
    std::cout << copied.files << " files, " << copied.bytes << " bytes copied\n";

    // [errors]
    // With an error_code, a failure is a value to look at...
    fs::error_code ec;
    std::uintmax_t const size = fs::file_size(source / "missing.txt", ec);
    std::cout << "file_size: " << ec.message() << " (returned " << static_cast<std::intmax_t>(size)
              << ")\n";

    // ...without one, it is a filesystem_error carrying the code and the paths.
    try {
        fs::copy_file(source / "readme.txt", copy / "readme.txt"); // exists already
    } catch (fs::filesystem_error const& e) {
        std::cout << "copy_file: " << e.code().message() << " (to "
                  << e.path2().lexically_relative(work).generic_string() << ")\n";
    }
    // [errors]

    std::cout << "removed " << fs::remove_all(work) << " entries\n";
    return 0;
}
