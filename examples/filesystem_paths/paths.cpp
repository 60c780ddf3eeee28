// What the path class makes of Windows paths: the parts of each path in a
// table of typical ones, and the operations that build paths. Purely
// lexical: nothing here touches the file system.
#include <quill/filesystem.hpp>

#include <cstdio>
#include <string>

namespace fs = quill::filesystem;

namespace {

// Narrow text of a path with its separators as written.
std::string text(fs::path const& p) {
    // Appended piece by piece: g++ 12 at -O3 takes "\"" + p.string() for an
    // overlapping copy (a false -Wrestrict).
    std::string quoted = "\"";
    quoted += p.string();
    quoted += '"';
    return quoted;
}

} // namespace

int main() {
    // [decompose]
    char const* const samples[] = {
        "C:\\Users\\ada\\notes.txt",
        "C:notes.txt",
        "\\\\server\\share\\report.pdf",
        "/var/log/",
        "archive.tar.gz",
        ".profile",
        "docs/../img/./logo.png",
    };
    for (char const* s : samples) {
        fs::path const p(s);
        std::printf("%s\n", text(p).c_str());
        std::printf("  root_name %s  root_directory %s  relative_path %s\n",
                    text(p.root_name()).c_str(), text(p.root_directory()).c_str(),
                    text(p.relative_path()).c_str());
        std::printf("  parent_path %s  filename %s  stem %s  extension %s\n",
                    text(p.parent_path()).c_str(), text(p.filename()).c_str(),
                    text(p.stem()).c_str(), text(p.extension()).c_str());
        std::printf("  is_absolute %s  lexically_normal %s  generic %s\n",
                    p.is_absolute() ? "yes" : "no", text(p.lexically_normal()).c_str(),
                    p.generic_string().c_str());
    }
    // [decompose]

    // [build]
    fs::path report = fs::path("C:/data") / "2026" / "report.txt";
    std::printf("appended:   %s\n", text(report).c_str());
    report.replace_extension("csv");
    std::printf("csv:        %s\n", text(report).c_str());
    std::printf("preferred:  %s\n", text(fs::path(report).make_preferred()).c_str());
    std::printf("relative:   %s\n",
                text(report.lexically_relative(fs::path("C:/data/archive"))).c_str());
    std::printf("same path:  %s\n",
                fs::path("C:/data/x") == fs::path("C:\\data\\x") ? "yes" : "no");
    // [build]
    return 0;
}
