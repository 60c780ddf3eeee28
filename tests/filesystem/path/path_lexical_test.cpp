// Lexical rules of paths: decomposition, iteration, appending, extensions,
// comparison, normalisation and relative paths. One table per rule; in the
// tables a backslash is written as such, everything else uses slashes.
#define QUILL_TEST_MODULE filesystem_path_lexical
#include <quill/test/unit_test.hpp>

#include "test_support.hpp"

#include <quill/filesystem/path.hpp>

#include <string>
#include <vector>

using quill::filesystem::path;

namespace {

// Labels a table row by its input, so that a failed check names the row it came from.
std::string row_name(wchar_t const* input) {
    return "path " + fs_test::show(input);
}

// Copies the text of each element into a string of its own, so the list does not depend on the
// iterator once the walk is over.
std::vector<std::wstring> forward_elements(path const& p) {
    std::vector<std::wstring> out;
    for (path::iterator it = p.begin(); it != p.end(); ++it)
        out.push_back(it->native());
    return out;
}

// Elements are put in at the front, so the list comes out in forward order and can be compared
// with the same expected row as the forward walk.
std::vector<std::wstring> backward_elements(path const& p) {
    std::vector<std::wstring> out;
    for (path::iterator it = p.end(); it != p.begin();) {
        // Stepping back comes before reading because end() stands behind the last element.
        --it;
        out.insert(out.begin(), it->native());
        // An element takes at least one unit of the path, or is the "." that stands for a trailing
        // separator, so a correct walk stays within this bound. For "c:/", of size 3, the loop
        // gives up at the fifth element, and the overlong list then fails the comparison.
        if (out.size() > p.size() + 1)
            break; // a walk that does not reach begin() must not hang the test
    }
    return out;
}

// Turns a list into one string, for example "c: | / | a", so a failed check shows the complete
// walk and not just the first element that differs.
std::wstring joined(std::vector<std::wstring> const& elements) {
    std::wstring out;
    for (std::wstring const& e : elements)
        out += (out.empty() ? L"" : L" | ") + e;
    return out;
}

} // namespace

QUILL_AUTO_TEST_CASE(decomposition) {
    // An empty text means that the path has no such part; the has_ checks are derived from that.
    struct row {
        wchar_t const* input;
        wchar_t const* root_name;
        wchar_t const* root_directory;
        wchar_t const* root_path;
        wchar_t const* relative_path;
        wchar_t const* parent_path;
        wchar_t const* filename;
        wchar_t const* stem;
        wchar_t const* extension;
    };
    // root_path is root name plus root directory: "//host/share" gives "//host" and "/", hence
    // "//host/". A trailing separator makes the filename ".", except where it is the root
    // directory, which is its own filename. A run such as "////" counts as one root directory.
    // ".profile" is extension as a whole and its stem is empty, while "." and ".." have no
    // extension. In "1:/" the digit is no drive letter: "1:" is still a root name, but the slash
    // belongs to the relative path.
    row const rows[] = {
        {L"", L"", L"", L"", L"", L"", L"", L"", L""},
        {L"c:", L"c:", L"", L"c:", L"", L"", L"c:", L"c:", L""},
        {L"c:/", L"c:", L"/", L"c:/", L"", L"c:", L"/", L"/", L""},
        {L"c:\\", L"c:", L"\\", L"c:\\", L"", L"c:", L"\\", L"\\", L""},
        {L"c:foo", L"c:", L"", L"c:", L"foo", L"c:", L"foo", L"foo", L""},
        {L"c:/a/b.txt", L"c:", L"/", L"c:/", L"a/b.txt", L"c:/a", L"b.txt", L"b", L".txt"},
        {L"/", L"", L"/", L"/", L"", L"", L"/", L"/", L""},
        {L"/foo", L"", L"/", L"/", L"foo", L"/", L"foo", L"foo", L""},
        {L"foo/", L"", L"", L"", L"foo/", L"foo", L".", L".", L""},
        {L"a/b/", L"", L"", L"", L"a/b/", L"a/b", L".", L".", L""},
        {L"a\\b", L"", L"", L"", L"a\\b", L"a", L"b", L"b", L""},
        {L"//host/share", L"//host", L"/", L"//host/", L"share", L"//host/", L"share", L"share",
         L""},
        {L"//host", L"//host", L"", L"//host", L"", L"", L"//host", L"//host", L""},
        {L"\\\\?\\c:\\x", L"\\\\?", L"\\", L"\\\\?\\", L"x", L"\\\\?\\c:\\", L"x", L"x", L""},
        {L".profile", L"", L"", L"", L".profile", L"", L".profile", L"", L".profile"},
        {L"a/..", L"", L"", L"", L"a/..", L"a", L"..", L"..", L""},
        {L"a/.", L"", L"", L"", L"a/.", L"a", L".", L".", L""},
        {L"a.b.c", L"", L"", L"", L"a.b.c", L"", L"a.b.c", L"a.b", L".c"},
        {L"////", L"", L"/", L"/", L"", L"", L"/", L"/", L""},
        {L"1:/", L"1:", L"", L"1:", L"/", L"1:", L".", L".", L""},
    };
    for (row const& r : rows) {
        path const p(r.input);
        std::string const name = row_name(r.input);
        FS_EXPECT(name, "root_name()", p.root_name().native(), std::wstring(r.root_name));
        FS_EXPECT(name, "root_directory()", p.root_directory().native(),
                  std::wstring(r.root_directory));
        FS_EXPECT(name, "root_path()", p.root_path().native(), std::wstring(r.root_path));
        FS_EXPECT(name, "relative_path()", p.relative_path().native(),
                  std::wstring(r.relative_path));
        FS_EXPECT(name, "parent_path()", p.parent_path().native(), std::wstring(r.parent_path));
        FS_EXPECT(name, "filename()", p.filename().native(), std::wstring(r.filename));
        FS_EXPECT(name, "stem()", p.stem().native(), std::wstring(r.stem));
        FS_EXPECT(name, "extension()", p.extension().native(), std::wstring(r.extension));
        // Each has_ query tells whether its part is there.
        FS_EXPECT(name, "has_root_name()", p.has_root_name(), *r.root_name != 0);
        // The expected flag is read from the first unit of the expected text, which is the
        // terminator, and so 0, when the text is empty.
        FS_EXPECT(name, "has_root_directory()", p.has_root_directory(), *r.root_directory != 0);
        FS_EXPECT(name, "has_root_path()", p.has_root_path(), *r.root_path != 0);
        FS_EXPECT(name, "has_relative_path()", p.has_relative_path(), *r.relative_path != 0);
        FS_EXPECT(name, "has_parent_path()", p.has_parent_path(), *r.parent_path != 0);
        FS_EXPECT(name, "has_filename()", p.has_filename(), *r.filename != 0);
        FS_EXPECT(name, "has_stem()", p.has_stem(), *r.stem != 0);
        FS_EXPECT(name, "has_extension()", p.has_extension(), *r.extension != 0);
    }
}

QUILL_AUTO_TEST_CASE(absolute_means_root_name_and_root_directory) {
    struct row {
        wchar_t const* input;
        bool absolute;
    };
    // One of the two parts is not enough. "c:x" has a root name but depends on the current
    // directory of the drive, and "/x" has a root directory but no drive.
    row const rows[] = {
        {L"c:/x", true}, {L"//host/share", true}, {L"c:", false},
        {L"c:x", false}, {L"/x", false},          {L"x", false},
    };
    for (row const& r : rows)
        FS_EXPECT(row_name(r.input), "is_absolute()", path(r.input).is_absolute(), r.absolute);
}

QUILL_AUTO_TEST_CASE(iteration_forwards_and_backwards) {
    struct row {
        wchar_t const* input;
        std::vector<std::wstring> elements;
    };
    // The root directory is reported as "/" even where the path has a backslash, unlike
    // root_directory(), which keeps it as written. Runs of separators count once, and a trailing
    // one yields ".": "//host//share/" gives "//host", "/", "share", ".". Only the colon of the
    // root name splits: "c:b:x" gives "c:" and "b:x". After "ab:" or "1:" a slash is an ordinary
    // separator, so "ab:/x" has no "/" element.
    row const rows[] = {
        {L"", {}},
        {L"c:", {L"c:"}},
        {L"c:/", {L"c:", L"/"}},
        {L"c://", {L"c:", L"/"}},
        {L"c:\\a/b", {L"c:", L"/", L"a", L"b"}},
        {L"c:a", {L"c:", L"a"}},
        {L"//host/share", {L"//host", L"/", L"share"}},
        {L"//host//share/", {L"//host", L"/", L"share", L"."}},
        {L"//host", {L"//host"}},
        {L"//", {L"//"}},
        {L"\\\\?\\c:\\x", {L"\\\\?", L"/", L"c:", L"/", L"x"}},
        {L"foo/", {L"foo", L"."}},
        {L"/", {L"/"}},
        {L"\\", {L"/"}},
        {L"///a", {L"/", L"a"}},
        {L"a//b", {L"a", L"b"}},
        {L"./a/../b", {L".", L"a", L"..", L"b"}},
        // Root names other than a drive letter, and colons elsewhere.
        {L"\\\\?\\c:\\", {L"\\\\?", L"/", L"c:", L"/"}},
        {L"\\\\?\\UNC\\s\\x", {L"\\\\?", L"/", L"UNC", L"/", L"s", L"x"}},
        {L"//h:a//b", {L"//h:", L"a", L"/", L"b"}},
        {L"//a:b:c", {L"//a:", L"b:c"}},
        {L"c:b:x", {L"c:", L"b:x"}},
        {L"ab:/x", {L"ab:", L"x"}},
        {L"1:/", {L"1:", L"."}},
        {L"X::/", {L"X:", L":", L"."}},
    };
    for (row const& r : rows) {
        path const p(r.input);
        std::string const name = row_name(r.input);
        FS_EXPECT(name, "forward elements", joined(forward_elements(p)), joined(r.elements));
        // Tested against the same list as the forward walk, because stepping back has to find the
        // element boundaries from the other end and can go wrong on its own.
        FS_EXPECT(name, "backward elements", joined(backward_elements(p)), joined(r.elements));
    }
}

QUILL_AUTO_TEST_CASE(iterator_positions_and_end) {
    path const p(L"c:/a");
    path::iterator it = p.begin();
    QUILL_CHECK(it != p.end());
    ++it; // "/"
    ++it; // "a"
    QUILL_CHECK_EQUAL(it->native(), std::wstring(L"a"));
    // The postfix form returns an iterator that still stands at "a", while it itself moves on to
    // the end.
    path::iterator const after = it++;
    QUILL_CHECK_EQUAL(after->native(), std::wstring(L"a"));
    QUILL_CHECK(it == p.end());
    // Reading the element at end() is expected to give an empty path here, which iterators of
    // standard containers do not allow.
    QUILL_CHECK(it->empty());
    path const empty;
    QUILL_CHECK(empty.begin() == empty.end());
}

QUILL_AUTO_TEST_CASE(appending) {
    struct row {
        wchar_t const* base;
        wchar_t const* appended;
        wchar_t const* result;
    };
    // A backslash is put between the two texts unless one of them is empty, the base ends in a
    // separator or a colon, or the appended text starts with a separator. "c:" and "b" must give
    // "c:b", because a separator would turn a path relative to the drive's current directory into
    // one from its root. An appended root name does not replace the base: "a" and "c:" give
    // "a\c:".
    row const rows[] = {
        {L"a", L"b", L"a\\b"},   {L"a/", L"b", L"a/b"},   {L"a\\", L"b", L"a\\b"},
        {L"c:", L"b", L"c:b"},   {L"a", L"/b", L"a/b"},   {L"a", L"\\b", L"a\\b"},
        {L"", L"b", L"b"},       {L"a", L"", L"a"},       {L"", L"", L""},
        {L"c:/", L"x", L"c:/x"}, {L"a", L"c:", L"a\\c:"},
    };
    for (row const& r : rows) {
        std::string const name = row_name(r.base) + " / " + fs_test::show(r.appended);
        // Each form starts from a new path, since operator/= changes its left side.
        path by_path(r.base);
        by_path /= path(r.appended);
        FS_EXPECT(name, "operator/=(path)", by_path.native(), std::wstring(r.result));
        path by_pointer(r.base);
        by_pointer /= r.appended;
        FS_EXPECT(name, "operator/=(const wchar_t*)", by_pointer.native(), std::wstring(r.result));
        FS_EXPECT(name, "operator/", (path(r.base) / path(r.appended)).native(),
                  std::wstring(r.result));
    }
}

QUILL_AUTO_TEST_CASE(appending_a_path_to_itself_copies_first) {
    path p(L"ab");
    path const& same = p;
    // Source and target are the same object. Adding the separator first would change the source to
    // "ab\" as well, and the result would be "ab\ab\".
    p /= same;
    FS_EXPECT("self", "p /= p", p.native(), std::wstring(L"ab\\ab"));
    path q(L"xyz");
    // Growing the string can move its storage and leave the pointer dangling, so the text "yz" has
    // to be copied before the path is changed.
    q /= q.c_str() + 1; // a pointer into its own text
    FS_EXPECT("own text", "q /= q.c_str() + 1", q.native(), std::wstring(L"xyz\\yz"));
}

QUILL_AUTO_TEST_CASE(modifiers) {
    struct row {
        wchar_t const* input;
        wchar_t const* preferred;
        wchar_t const* generic;
        wchar_t const* without_filename;
        wchar_t const* without_trailing_separator;
    };
    // remove_filename leaves the parent path: "c:/" becomes "c:", and "////" becomes empty because
    // its only element is the root directory. remove_trailing_separator takes away a single
    // separator, so "////" becomes "///". It does so even for a root directory: "c:/" becomes
    // "c:", which is no longer absolute.
    row const rows[] = {
        {L"a/b\\c", L"a\\b\\c", L"a/b/c", L"a/b", L"a/b\\c"},
        {L"/foo", L"\\foo", L"/foo", L"/", L"/foo"},
        {L"foo/", L"foo\\", L"foo/", L"foo", L"foo"},
        {L"////", L"\\\\\\\\", L"////", L"", L"///"},
        {L"c:/", L"c:\\", L"c:/", L"c:", L"c:"},
        {L"", L"", L"", L"", L""},
    };
    for (row const& r : rows) {
        std::string const name = row_name(r.input);
        // A separate path for each call, so the changes made by one modifier do not reach the next
        // check.
        FS_EXPECT(name, "make_preferred()", path(r.input).make_preferred().native(),
                  std::wstring(r.preferred));
        FS_EXPECT(name, "generic_path()", path(r.input).generic_path().native(),
                  std::wstring(r.generic));
        FS_EXPECT(name, "remove_filename()", path(r.input).remove_filename().native(),
                  std::wstring(r.without_filename));
        FS_EXPECT(name, "remove_trailing_separator()",
                  path(r.input).remove_trailing_separator().native(),
                  std::wstring(r.without_trailing_separator));
    }
}

QUILL_AUTO_TEST_CASE(replace_extension) {
    struct row {
        wchar_t const* input;
        wchar_t const* extension;
        wchar_t const* result;
    };
    // Only the last extension of the filename goes: "a.b.c" with nothing gives "a.b", and the dot
    // in the directory "d.d" is not touched. A dot is added if the new extension lacks one.
    // ".profile" is extension as a whole, so it becomes ".x". The name ".." has no extension to
    // remove, so ".x" is added behind it and gives "...x".
    row const rows[] = {
        {L"a.b", L"txt", L"a.txt"}, {L"a", L"txt", L"a.txt"},     {L"a.b", L"", L"a"},
        {L"a.b", L".c", L"a.c"},    {L"d.d/a", L"x", L"d.d/a.x"}, {L".profile", L"x", L".x"},
        {L"a/..", L"x", L"a/...x"}, {L"a.b.c", L"", L"a.b"},
    };
    for (row const& r : rows) {
        std::string const name = row_name(r.input) + " with " + fs_test::show(r.extension);
        FS_EXPECT(name, "replace_extension()",
                  path(r.input).replace_extension(path(r.extension)).native(),
                  std::wstring(r.result));
    }
    // Without an argument the extension is removed, the same as with an empty one.
    FS_EXPECT("default argument", "replace_extension()", path(L"a.b").replace_extension().native(),
              std::wstring(L"a"));
}

QUILL_AUTO_TEST_CASE(comparison_by_elements) {
    struct row {
        wchar_t const* a;
        wchar_t const* b;
        // The sign expected from compare(): -1, 0 or 1.
        int order;
    };
    // Elements are compared, so the kind of separator between names does not matter. The root name
    // is an exception, since its slashes are part of the element: "//h" sorts before "\\h" because
    // '/' (0x2F) is less than '\' (0x5C). "a/b/" has a further element "." and is therefore
    // greater than "a/b". Names are ordered by unit value, which puts 0xE9 after 'z'.
    row const rows[] = {
        {L"a/b", L"a\\b", 0},
        {L"a/b/", L"a/b", 1},
        {L"a", L"b", -1},
        {L"a", L"a/b", -1},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"a/b", L"a/c", -1},
        {L"\x00e9", L"z", 1},
        {L"\xffff", L"a", 1},
        {L"c:/x", L"c:\\x", 0},
        {L"//h/s", L"\\\\h\\s", -1},
    };
    for (row const& r : rows) {
        std::string const name = row_name(r.a) + " against " + fs_test::show(r.b);
        int const got = path(r.a).compare(path(r.b));
        // Reduces the result to -1, 0 or 1, as only the sign of compare() has a meaning.
        FS_EXPECT(name, "sign of compare()", (got > 0) - (got < 0), r.order);
        int const back = path(r.b).compare(path(r.a));
        // Swapping the sides must flip the sign; an order without this property would break
        // sorting and ordered containers.
        FS_EXPECT(name, "sign of the reversed compare()", (back > 0) - (back < 0), -r.order);
        FS_EXPECT(name, "operator==", path(r.a) == path(r.b), r.order == 0);
        FS_EXPECT(name, "operator<", path(r.a) < path(r.b), r.order < 0);
    }
}

QUILL_AUTO_TEST_CASE(lexically_normal) {
    struct row {
        wchar_t const* input;
        wchar_t const* result;
    };
    // A name followed by ".." drops out together with it: in "a/b/../../.." the first two ".."
    // remove b and a, and the third has nothing left to remove and stays. If nothing remains, the
    // result is "." , or the bare root as in "c:a/..". A "." in the middle goes, but a leading one
    // stays, and a trailing separator becomes a final ".". The root is kept as written, while
    // names are joined with backslashes: "c:/a/../b" gives "c:/b" and "a/./b" gives "a\b".
    row const rows[] = {
        {L"", L""},
        {L"./a/./b/..", L".\\a"},
        {L"a/..", L"."},
        {L"../a", L"..\\a"},
        {L"c:/a/../b", L"c:/b"},
        {L"a/b/../../..", L".."},
        {L"a/./b", L"a\\b"},
        {L"a//b", L"a\\b"},
        // Nothing is above a root directory; above c:'s current directory
        // there is.
        {L"c:/..", L"c:/"},
        {L"/..", L"/"},
        {L"/../..", L"/"},
        {L"c:/../a", L"c:/a"},
        {L"//h/s/../..", L"//h/"},
        {L"//h/../s", L"//h/s"},
        {L"c:..", L"c:.."},
        {L"c:a/..", L"c:"},
        {L"//host/share/../x", L"//host/x"},
        {L".", L"."},
        {L"..", L".."},
        {L"a/b/", L"a\\b\\."},
        // After a colon that ends no drive, "b:c" would name stream c of b:
        // the separator stays.
        {L"a/b:/c", L"a\\b:\\c"},
        {L"ab:/x", L"ab:\\x"},
        {L"1:/x", L"1:\\x"},
        {L"a/b:/x/../y", L"a\\b:\\y"},
        {L"a/b:/", L"a\\b:\\."},
        {L"ab:x", L"ab:x"},
        {L"c:x/../y", L"c:y"},
        // The long-path prefix as written; after it the system reads no
        // slash as a separator.
        {L"\\\\?\\c:\\x\\..\\y", L"\\\\?\\c:\\y"},
        {L"\\\\?\\c:/x/./y", L"\\\\?\\c:\\x\\y"},
        {L"\\\\?\\UNC\\host\\share\\x", L"\\\\?\\UNC\\host\\share\\x"},
        {L"//?/c:/x", L"//?/c:/x"},
    };
    for (row const& r : rows) {
        path const normal = path(r.input).lexically_normal();
        FS_EXPECT(row_name(r.input), "lexically_normal()", normal.native(), std::wstring(r.result));
        // A normal path must be its own normal form. This matters for results that still hold
        // dots, such as "a\b\.", where a second pass must not take the final "." away.
        FS_EXPECT(row_name(r.input), "lexically_normal() twice", normal.lexically_normal().native(),
                  normal.native());
    }
}

QUILL_AUTO_TEST_CASE(lexically_relative) {
    struct row {
        wchar_t const* p;
        wchar_t const* base;
        wchar_t const* result;
    };
    // Shared leading elements are dropped, each name left in the base costs one "..", and the rest
    // of p follows. For "a/b/c" from "a/x/y" only a is shared, so x and y give "..\.." and "b\c"
    // is added. Equal paths give ".", and a "." left in the base costs nothing. An empty result
    // means there is no answer: nothing is shared, or the base climbs with ".." to a directory
    // whose name is not known, as in "a/../..".
    row const rows[] = {
        {L"a/b/c", L"a", L"b\\c"},
        {L"a", L"a/b", L".."},
        {L"a", L"a", L"."},
        {L"a", L"b", L""},
        {L"c:a", L"d:b", L""},
        {L"c:/a/b", L"c:/a", L"b"},
        {L"a/b/c", L"a/x/y", L"..\\..\\b\\c"},
        {L"a/b", L"a/b/.", L"."},
        {L"a/b", L"a/../..", L""},
        {L"a\\b", L"a/b", L"."},
        // Exactly one side from the root: no walk of names leads between them.
        {L"c:foo", L"c:/bar", L""},
        {L"c:/foo", L"c:bar", L""},
        {L"/foo", L"bar", L""},
        {L"c:foo", L"c:bar", L"..\\foo"},
    };
    for (row const& r : rows) {
        std::string const name = row_name(r.p) + " relative to " + fs_test::show(r.base);
        FS_EXPECT(name, "lexically_relative()", path(r.p).lexically_relative(path(r.base)).native(),
                  std::wstring(r.result));
    }
}

QUILL_AUTO_TEST_CASE(dot_paths_are_shared_constants) {
    using namespace quill::filesystem;
    QUILL_CHECK_EQUAL(detail::dot_path().native(), std::wstring(L"."));
    QUILL_CHECK_EQUAL(detail::dot_dot_path().native(), std::wstring(L".."));
    // Both calls must return the same object, so code can hold the reference without a new path
    // being built each time.
    QUILL_TEST(&detail::dot_path() == &detail::dot_path());
}
