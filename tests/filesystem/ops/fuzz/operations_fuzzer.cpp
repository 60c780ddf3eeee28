// The operations on arbitrary paths (NULs, long names, separators, prefixes)
// over a file system in memory, with every name the library hands to the
// platform recorded. A path holding a NUL must be refused with error 123
// before any call names a file (the platform would read the name only up to
// the NUL, so a different file); a path without one may only lead to names
// made from its own text (itself, its parents, entries below it). Any
// failure aborts.
#include "../../fuzz_print.hpp"
#include "memory_platform.hpp"

#include <quill/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fs = quill::filesystem;
namespace d = quill::filesystem::detail;
using fs::path;
using quill::system::error_code;

namespace {

// Forwards every call to the file system in memory, keeping the names.
class recording_platform final : public d::platform {
public:
    // Keeps a reference only, so the wrapped platform must outlive this object. The fuzzer
    // declares its fake before the recorder for that reason.
    explicit recording_platform(d::platform const& next) : next(next) {}

    // Every name noted, in the order of the calls, those in `changes` included. Its size is what
    // the budget is measured by. Mutable because the platform's methods are const.
    mutable std::vector<std::wstring> names;
    // A link's target is text the link keeps, not a file the call acts on
    // (it may be any name copied from another link): kept apart.
    mutable std::vector<std::wstring> targets;
    // The names of the calls that make, remove or change an entry.
    mutable std::vector<std::wstring> changes;

    // This call and the conversions and messages after it take no file name, so they are passed on
    // unrecorded and use up none of the budget.
    bool file_apis_are_ansi() const noexcept override { return next.file_apis_are_ansi(); }
    std::size_t multi_byte_to_wide(d::code_page cp, char const* from, std::size_t size, wchar_t* to,
                                   std::size_t room) const noexcept override {
        return next.multi_byte_to_wide(cp, from, size, to, room);
    }
    std::size_t wide_to_multi_byte(d::code_page cp, wchar_t const* from, std::size_t size, char* to,
                                   std::size_t room) const noexcept override {
        return next.wide_to_multi_byte(cp, from, size, to, room);
    }
    d::call_result system_message(d::error_number ev, std::string& text) const override {
        return next.system_message(ev, text);
    }
    std::size_t system_message(d::error_number ev, char* buffer,
                               std::size_t size) const noexcept override {
        return next.system_message(ev, buffer, size);
    }

    // The pattern for every call that takes a name: it is noted first, so it is kept even if the
    // call then fails, and past the budget the file system is not touched at all.
    d::call_result get_file_attributes(wchar_t const* p,
                                       std::uint32_t& attributes) const noexcept override {
        return note(p) ? next.get_file_attributes(p, attributes) : exhausted();
    }
    d::call_result get_file_attributes_ex(wchar_t const* p,
                                          d::file_attribute_data& data) const noexcept override {
        return note(p) ? next.get_file_attributes_ex(p, data) : exhausted();
    }
    d::call_result set_file_attributes(wchar_t const* p,
                                       std::uint32_t attributes) const noexcept override {
        // Goes into both lists, since the call changes the entry it names.
        return note(p, &changes) ? next.set_file_attributes(p, attributes) : exhausted();
    }
    // An open is kept among the names only, whatever access or disposition it asks for.
    d::call_result create_file(wchar_t const* p, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition, std::uint32_t flags,
                               d::native_handle& handle) const noexcept override {
        return note(p) ? next.create_file(p, access, share, disposition, flags, handle)
                       : exhausted();
    }
    // Takes no part in the budget, so a handle opened before the names ran out can still be
    // closed. The same holds for find_close.
    void close_handle(d::native_handle handle) const noexcept override {
        next.close_handle(handle);
    }
    d::call_result get_file_information(d::native_handle handle,
                                        d::file_information& info) const noexcept override {
        return next.get_file_information(handle, info);
    }
    d::call_result get_reparse_point(d::native_handle handle, void* buffer, std::size_t size,
                                     std::size_t& returned) const noexcept override {
        return next.get_reparse_point(handle, buffer, size, returned);
    }
    d::call_result get_file_time(d::native_handle handle, std::uint64_t* creation,
                                 std::uint64_t* last_access,
                                 std::uint64_t* last_write) const noexcept override {
        return next.get_file_time(handle, creation, last_access, last_write);
    }
    d::call_result set_file_time(d::native_handle handle, std::uint64_t const* creation,
                                 std::uint64_t const* last_access,
                                 std::uint64_t const* last_write) const noexcept override {
        return next.set_file_time(handle, creation, last_access, last_write);
    }
    d::call_result set_file_pointer(d::native_handle handle,
                                    std::int64_t offset) const noexcept override {
        return next.set_file_pointer(handle, offset);
    }
    d::call_result set_end_of_file(d::native_handle handle) const noexcept override {
        return next.set_end_of_file(handle);
    }
    d::call_result find_first_file(wchar_t const* pattern, d::find_data& data,
                                   d::native_handle& handle) const noexcept override {
        // The pattern is noted just as it is handed over. A directory's path followed by a
        // separator and a wildcard passes made_from as text below that directory.
        return note(pattern) ? next.find_first_file(pattern, data, handle) : exhausted();
    }
    // The names of entries come back from this call and are not handed to it; they are recorded
    // once the library uses them in a call of its own.
    d::call_result find_next_file(d::native_handle handle,
                                  d::find_data& data) const noexcept override {
        return next.find_next_file(handle, data);
    }
    void find_close(d::native_handle handle) const noexcept override { next.find_close(handle); }
    d::call_result copy_file(wchar_t const* from, wchar_t const* to,
                             bool fail_if_exists) const noexcept override {
        // The source is only read, the destination is changed. If the source takes the last place
        // in the budget, the destination is not noted and no copy is made.
        return note(from) && note(to, &changes) ? next.copy_file(from, to, fail_if_exists)
                                                : exhausted();
    }
    d::call_result create_directory(wchar_t const* p) const noexcept override {
        return note(p, &changes) ? next.create_directory(p) : exhausted();
    }
    d::call_result create_directory_ex(wchar_t const* template_directory,
                                       wchar_t const* p) const noexcept override {
        // The template is only read; the new directory alone counts as a change.
        return note(template_directory) && note(p, &changes)
                   ? next.create_directory_ex(template_directory, p)
                   : exhausted();
    }
    d::call_result move_file_ex(wchar_t const* from, wchar_t const* to,
                                std::uint32_t flags) const noexcept override {
        // Both names are changes: the old one disappears and the new one appears.
        return note(from, &changes) && note(to, &changes) ? next.move_file_ex(from, to, flags)
                                                          : exhausted();
    }
    d::call_result delete_file(wchar_t const* p) const noexcept override {
        return note(p, &changes) ? next.delete_file(p) : exhausted();
    }
    d::call_result remove_directory(wchar_t const* p) const noexcept override {
        return note(p, &changes) ? next.remove_directory(p) : exhausted();
    }
    d::call_result create_hard_link(wchar_t const* new_link,
                                    wchar_t const* existing) const noexcept override {
        // The new link is the change. The existing file is named too, so unlike a symbolic link's
        // target it has to be made from the operation's paths.
        return note(new_link, &changes) && note(existing)
                   ? next.create_hard_link(new_link, existing)
                   : exhausted();
    }
    d::call_result create_symbolic_link(wchar_t const* new_link, wchar_t const* target,
                                        std::uint32_t flags) const noexcept override {
        // Written as a statement of its own, so that a target is kept only for a call that is
        // really passed on.
        if (!note(new_link, &changes))
            return exhausted();
        targets.emplace_back(target);
        return next.create_symbolic_link(new_link, target, flags);
    }
    d::call_result get_current_directory(wchar_t* buffer, std::size_t size,
                                         std::size_t& length) const noexcept override {
        return next.get_current_directory(buffer, size, length);
    }
    // Moves the current directory but changes no entry, so the name is not among the changes.
    d::call_result set_current_directory(wchar_t const* p) const noexcept override {
        return note(p) ? next.set_current_directory(p) : exhausted();
    }
    d::call_result get_full_path_name(wchar_t const* p, wchar_t* buffer, std::size_t size,
                                      std::size_t& length) const noexcept override {
        // Only works on the text, but a name cut at a NUL would give a wrong answer here too, so
        // it is noted like the rest.
        return note(p) ? next.get_full_path_name(p, buffer, size, length) : exhausted();
    }
    d::call_result get_windows_directory(wchar_t* buffer, std::size_t size,
                                         std::size_t& length) const noexcept override {
        return next.get_windows_directory(buffer, size, length);
    }
    // This name is that of a variable, not of a file, and is therefore not recorded.
    d::call_result get_environment_variable(wchar_t const* name, wchar_t* buffer, std::size_t size,
                                            std::size_t& length) const noexcept override {
        return next.get_environment_variable(name, buffer, size, length);
    }
    d::call_result get_disk_free_space(wchar_t const* p,
                                       d::disk_space& space) const noexcept override {
        return note(p) ? next.get_disk_free_space(p, space) : exhausted();
    }
    std::int32_t random_bytes(void* buffer, std::size_t size) const noexcept override {
        return next.random_bytes(buffer, size);
    }

private:
    // Copying a tree into itself ("..", "") would go on until the memory
    // ran out: past a budget of names every call fails for lack of memory.
    static constexpr std::size_t budget = 300;

    // Keeps what the system reads of a name: up to its first NUL; a name
    // that a call changes is kept among `changed` too.
    bool note(wchar_t const* name, std::vector<std::wstring>* also = nullptr) const noexcept {
        // The first 300 names are kept and the next is refused. Since each call that names a file
        // passes here, a recursion without end runs into failures and stops.
        if (names.size() >= budget)
            return false;
        names.emplace_back(name);
        // Null for the calls that only read. A name never gets into `changes` without being in
        // `names`, so an empty `names` means that both are empty.
        if (also)
            also->emplace_back(name);
        return true;
    }
    // Looks to the library like any failure of the system, so it ends the operation by the usual
    // way of errors, with a code or an exception.
    static d::call_result exhausted() noexcept {
        return d::call_result::failure(8); // ERROR_NOT_ENOUGH_MEMORY
    }

    d::platform const& next;
};

using fs_fuzz::print;

// Prints the operation, its paths and the names recorded, then aborts, which the fuzzing engine
// takes as a finding for the current input. Link targets are not printed.
[[noreturn]] void fail(char const* operation, char const* what, path const& p1, path const& p2,
                       recording_platform const& recorder) {
    std::fprintf(stderr, "%s: %s\n", operation, what);
    print("path 1", p1.native());
    print("path 2", p2.native());
    for (std::wstring const& name : recorder.names)
        print("  platform name", name);
    std::abort();
}

bool holds_nul(path const& p) {
    // The native string knows its length, so the search also sees what lies behind the first NUL.
    return p.native().find(L'\0') != std::wstring::npos;
}

bool starts_with(std::wstring const& text, std::wstring const& start) {
    // If the text is shorter than `start`, compare takes what there is and finds a difference, so
    // the answer is false. An empty `start` fits every text, which made_from has to rule out.
    return text.compare(0, start.size(), start) == 0;
}

// The text with each run of separators as one backslash: a listing joins
// its entries' names to the directory without the separators it ended with.
std::wstring squeezed(std::wstring const& text) {
    std::wstring s;
    for (wchar_t c : text) {
        // Both separators are treated alike: c:/t\\d and c:\t\d give the same text. A leading pair
        // shrinks to one as well, which does no harm because both sides of a comparison are
        // squeezed.
        bool const separator = c == L'/' || c == L'\\';
        if (!separator)
            s += c;
        else if (s.empty() || s.back() != L'\\')
            s += L'\\';
    }
    return s;
}

// A name made from `p`'s own text, separators aside: `p` itself, a parent
// or something below it, cut or joined where an element ends (never a
// shorter or longer last element, which would name another file).
bool made_from(std::wstring const& name, path const& p) {
    // Also the one way an empty name can pass, for an empty path; the check for empty texts below
    // turns it away otherwise.
    if (name == p.native())
        return true;
    std::wstring const n = squeezed(name);
    std::wstring const t = squeezed(p.native());
    // An empty text is the start of any other and would let everything through. It would also make
    // ends_element look at the character before position 0.
    if (n.empty() || t.empty())
        return false;
    // Whether cutting the text at `at` leaves whole elements. c:\t\k.bak cut after six characters
    // gives c:\t\k, but the next character is a dot, so the answer is false. `at` must be at least
    // 1, and the end of the text is tested before the character there is read.
    auto const ends_element = [](std::wstring const& text, std::size_t at) {
        return text[at - 1] == L'\\' || text[at - 1] == L':' || at == text.size() ||
               text[at] == L'\\';
    };
    // The name is the path or one of its parents: c:\t from c:\t\d\f is cut before a separator and
    // passes.
    if (starts_with(t, n))
        return ends_element(t, n.size());
    // The name lies below the path: c:\t\d\f passes for c:\t\d, while c:\t\k.bak does not for
    // c:\t\k.
    return starts_with(n, t) && ends_element(n, t.size());
}

// Selects the list that is compared with the paths: `names`, `changes` or neither. The rule about
// NULs holds for all three.
enum class checked_names { all, changed, none };

// A function of the library under test, with what is needed to run it and to judge the names it
// handed over.
struct operation {
    char const* name;
    // With 1 the second path is left empty, the function ignores it, and no name can be excused by
    // it.
    int paths; // how many of the two paths it takes
    // Which names it hands over must be made from its paths: operations
    // that resolve links, or fall back on the current directory, name
    // other files too; copy looks at what lies above its destination, but
    // changes nothing there.
    checked_names checked;
    // A null code selects the throwing form. The caller catches filesystem_error only, so an
    // exception of another type escapes and ends the run.
    std::function<void(path const&, path const&, error_code*)> run;
};

// Walks at most a bounded number of entries.
template <class Iterator>
void walk(Iterator it) {
    // The count is tested before the iterator is compared, and an increment that throws leaves the
    // loop for the caller's handler.
    for (int n = 0; n < 200 && it != Iterator(); ++n)
        ++it;
}
template <class Iterator>
void walk(Iterator it, error_code& ec) {
    // Stops at the first error, including one the iterator's constructor has already left in `ec`:
    // such an iterator is never incremented.
    for (int n = 0; n < 200 && !ec && it != Iterator(); ++n)
        it.increment(ec);
}

// Built on the first call and shared by all inputs. The first octet of an input picks an entry by
// position, so inserting or reordering entries changes what a saved input runs.
std::vector<operation> const& operations() {
    using fs::copy_options;
    // Each runs the error-code form when given a code, the throwing form
    // otherwise.
    static std::vector<operation> const ops =
        {
            {"status", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // The casts give both branches the type void, as the conditional operator wants,
                 // and drop the results: only the names and the error are judged.
                 ec ? (void)fs::status(a, *ec) : (void)fs::status(a);
             }},
            {"symlink_status", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::symlink_status(a, *ec) : (void)fs::symlink_status(a);
             }},
            {"read_symlink", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::read_symlink(a, *ec) : (void)fs::read_symlink(a);
             }},
            {"file_size", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::file_size(a, *ec) : (void)fs::file_size(a);
             }},
            {"hard_link_count", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::hard_link_count(a, *ec) : (void)fs::hard_link_count(a);
             }},
            {"equivalent", 2, checked_names::all,
             [](path const& a, path const& b, error_code* ec) {
                 ec ? (void)fs::equivalent(a, b, *ec) : (void)fs::equivalent(a, b);
             }},
            {"is_empty", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::is_empty(a, *ec) : (void)fs::is_empty(a);
             }},
            {"last_write_time", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::last_write_time(a, *ec) : (void)fs::last_write_time(a);
             }},
            {"set last_write_time", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // Setting the time returns nothing, so no casts are needed. The value matters
                 // little, as nothing reads it back.
                 ec ? fs::last_write_time(a, 1000, *ec) : fs::last_write_time(a, 1000);
             }},
            {"space", 1, checked_names::none,
             [](path const& a, path const&, error_code* ec) {
                 // The names are not compared for this operation; only the refusal of a NUL is
                 // checked.
                 ec ? (void)fs::space(a, *ec) : (void)fs::space(a);
             }},
            {"copy", 2, checked_names::changed,
             [](path const& a, path const& b, error_code* ec) {
                 // Recursive, so whole trees are listed and a copy can grow below its own source,
                 // which is what the budget is there for. Links are copied as links, and their
                 // targets go to the separate list.
                 auto const o = copy_options::recursive | copy_options::copy_symlinks;
                 ec ? fs::copy(a, b, o, *ec) : fs::copy(a, b, o);
             }},
            {"copy_file", 2, checked_names::all,
             [](path const& a, path const& b, error_code* ec) {
                 // Lets an existing destination be written over, so that the call does not end at
                 // its mere existence.
                 auto const o = copy_options::overwrite_existing;
                 ec ? (void)fs::copy_file(a, b, o, *ec) : (void)fs::copy_file(a, b, o);
             }},
            {"create_directory", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::create_directory(a, *ec) : (void)fs::create_directory(a);
             }},
            {"create_directories", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::create_directories(a, *ec) : (void)fs::create_directories(a);
             }},
            {"create_symlink", 2, checked_names::all,
             [](path const& a, path const& b, error_code* ec) {
                 // The first path is the link's target: it is recorded apart and not compared,
                 // though a NUL in it must still be refused.
                 ec ? fs::create_symlink(a, b, *ec) : fs::create_symlink(a, b);
             }},
            {"create_hard_link", 2, checked_names::all,
             [](path const& a, path const& b, error_code* ec) {
                 ec ? fs::create_hard_link(a, b, *ec) : fs::create_hard_link(a, b);
             }},
            {"remove", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::remove(a, *ec) : (void)fs::remove(a);
             }},
            {"remove_all", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // Names every entry it finds below the path, which made_from accepts as text that
                 // continues the path after a separator.
                 ec ? (void)fs::remove_all(a, *ec) : (void)fs::remove_all(a);
             }},
            {"rename", 2, checked_names::all,
             [](path const& a, path const& b, error_code* ec) {
                 ec ? fs::rename(a, b, *ec) : fs::rename(a, b);
             }},
            {"resize_file", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // Three octets shorten k, which holds the four of "keep", and lengthen f, which
                 // holds one.
                 ec ? fs::resize_file(a, 3, *ec) : fs::resize_file(a, 3);
             }},
            {"permissions", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // 0444 has no write bit and neither adds nor removes, so the request is not one
                 // of those ignored without a call.
                 ec ? fs::permissions(a, fs::perms(0444), *ec)
                    : fs::permissions(a, fs::perms(0444));
             }},
            {"current_path", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? fs::current_path(a, *ec) : fs::current_path(a);
             }},
            {"canonical", 1, checked_names::none,
             [](path const& a, path const&, error_code* ec) {
                 // Resolves links, so c:\t\j may lead to names below c:\t\d, which the text of the
                 // path does not contain. That is why the names are not compared.
                 ec ? (void)fs::canonical(a, *ec) : (void)fs::canonical(a);
             }},
            {"weakly_canonical", 1, checked_names::none,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::weakly_canonical(a, *ec) : (void)fs::weakly_canonical(a);
             }},
            {"relative", 2, checked_names::none,
             [](path const& a, path const& b,
                error_code* ec) { ec ? (void)fs::relative(a, b, *ec) : (void)fs::relative(a, b); }},
            {"system_complete", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 ec ? (void)fs::system_complete(a, *ec) : (void)fs::system_complete(a);
             }},
            {"directory_iterator", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // The constructor and the walk share one code, so a directory that cannot be
                 // opened is not walked and its error is still there to be judged.
                 if (ec)
                     walk(fs::directory_iterator(a, *ec), *ec);
                 else
                     walk(fs::directory_iterator(a));
             }},
            {"recursive_directory_iterator", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // Goes down into directories, so the names handed over may lie several elements
                 // below the path.
                 if (ec)
                     walk(fs::recursive_directory_iterator(a, *ec), *ec);
                 else
                     walk(fs::recursive_directory_iterator(a));
             }},
            {"directory_entry::refresh", 1, checked_names::all,
             [](path const& a, path const&, error_code* ec) {
                 // The constructor is the same in both forms. With a code, the refusal must arrive
                 // through refresh, since an exception would leave the code at 0.
                 fs::directory_entry e(a);
                 ec ? e.refresh(*ec) : e.refresh();
             }},
        };
    return ops;
}

} // namespace

// Turns the input into an operation, a form and two paths, runs it against a new tree with the
// recorder in place, and then judges the refusal or the recorded names. The platform is put back
// before anything is judged.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Two octets are the header: the operation and the form. With nothing after them both paths
    // are empty, which is a valid case.
    if (size < 2)
        return 0;
    auto const& ops = operations();
    // The remainder keeps any octet within the table.
    operation const& op = ops[data[0] % ops.size()];
    bool const throwing = data[1] & 1;

    // The rest: tokens of the names the tree holds and the characters the
    // rules care about, octet 0xEE between the two paths, octets from 0xF0
    // up as units outside ASCII.
    static wchar_t const* const tokens[] = {
        L"",     L"/", L"\\", L":", L".",   L"?",       L"c:",      L"t",     L"k", L"d",    L"f",
        L"link", L"j", L"..", L"x", L"UNC", L"\\\\?\\", L"c:\\t\\", L"//h/s", L" ", L"k.bak"};
    // There are 21 tokens, so the octets 17 and 9 spell c:\t\d. A multiple of 21, such as 0 or 42,
    // is turned into a NUL before the table is read.
    constexpr std::size_t token_count = sizeof tokens / sizeof tokens[0];
    std::wstring text[2];
    int which = 0;
    for (std::size_t i = 2; i < size; ++i) {
        std::uint8_t const b = data[i];
        // Only the first 0xEE separates the paths. A later one is an ordinary octet: 238 leaves 7
        // when divided by 21, which is the token t.
        if (b == 0xEE && which == 0)
            which = 1;
        else if (b >= 0xF0)
            text[which] += static_cast<wchar_t>(0x3A0 + b);
        else if (b % token_count == 0)
            text[which] += L'\0';
        else
            text[which] += tokens[b % token_count];
    }
    path const p1(text[0]);
    // A second text that the operation does not take is dropped, so that a NUL in it cannot make
    // the fuzzer expect a refusal.
    path const p2(op.paths == 2 ? text[1] : std::wstring());

    // A new tree for each input, so a failure can be repeated from its input alone.
    fs_test::memory_platform fake;
    fake.add_directory(L"c:\\t");
    fake.add_file(L"c:\\t\\k", "keep");
    fake.add_directory(L"c:\\t\\d");
    fake.add_file(L"c:\\t\\d\\f", "f");
    // One link of each kind, to a file and to a directory, so that following a link leads to names
    // the path does not hold.
    fake.add_symlink(L"c:\\t\\link", L"c:\\t\\k", false);
    fake.add_junction(L"c:\\t\\j", L"c:\\t\\d");
    // Makes the relative tokens hit the tree: k alone is c:\t\k.
    fake.current_directory = L"c:\\t";
    recording_platform recorder(fake);
    // From here on the library's calls go through the recorder. The replaced platform is kept, to
    // be put back below.
    d::platform const* const previous = d::replace_platform(&recorder);

    // Settled from the paths before the run, so the verdict does not depend on what the operation
    // did.
    bool const refused = holds_nul(p1) || holds_nul(p2);
    error_code ec;
    // Stays false on any other exception, which is allowed for a path without a NUL.
    bool threw_refusal = false;
    try {
        op.run(p1, p2, throwing ? nullptr : &ec);
    } catch (fs::filesystem_error const& e) {
        // The refusal names the argument holding the NUL.
        auto const names_it = [&](path const& named) {
            // The path in the error must hold the NUL itself and be one of the two given. For two
            // paths of which only the second holds one, naming the first is not enough.
            return holds_nul(named) &&
                   (named.native() == p1.native() || named.native() == p2.native());
        };
        threw_refusal = e.code().value() == 123 && (names_it(e.path1()) || names_it(e.path2()));
    }
    // A relative name stands for the file it names from the current
    // directory: names made from the absolute forms are the caller's too.
    d::replace_platform(&fake);
    // Whether the absolute forms can be had says nothing about the operation, so this code is not
    // looked at.
    error_code ignored;
    // Worked out with the fake in place, so that these calls add nothing to the recorded names. A
    // refused path is left out, since its NUL would be refused here too.
    path const a1 = refused ? path() : fs::absolute(p1, ignored);
    path const a2 = refused || op.paths != 2 ? path() : fs::absolute(p2, ignored);
    // The fake and the recorder are local, so the library must not keep a pointer to either once
    // this function returns.
    d::replace_platform(previous);

    if (refused) {
        // The targets are tested as well, since a NUL would cut a link's text short just as it
        // does a name. `changes` needs no test, being part of `names`.
        if (!recorder.names.empty() || !recorder.targets.empty())
            fail(op.name, "a path holding a NUL reached the platform", p1, p2, recorder);
        // Each form has its own evidence, the exception or the code. A code left at 0 fails as
        // much as a wrong one, so silently doing nothing is no refusal.
        if (throwing ? !threw_refusal : ec.value() != 123)
            fail(op.name, "a path holding a NUL was not refused with error 123", p1, p2, recorder);
        return 0;
    }
    // Each name must fit the first path or its absolute form, or the same of the second if the
    // operation takes two. For remove_all of d, both d and d\f fit the path as given, and c:\t\d
    // would fit its absolute form.
    if (op.checked != checked_names::none)
        for (std::wstring const& name :
             op.checked == checked_names::all ? recorder.names : recorder.changes)
            if (!made_from(name, p1) && !made_from(name, a1) &&
                !(op.paths == 2 && (made_from(name, p2) || made_from(name, a2))))
                fail(op.name, "the platform was handed a name not made from the paths", p1, p2,
                     recorder);
    return 0;
}
