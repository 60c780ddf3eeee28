// Directory entries and the iterators over one directory or a whole tree.
//
// Both iterators are input iterators whose copies share one state: advancing
// a copy advances them all. Entries carry the type, size and last write time
// the listing reported, so asking for them costs no system call (reparse
// points excepted, which are looked up when asked).
#ifndef QUILL_FILESYSTEM_DIRECTORY_HPP
#define QUILL_FILESYSTEM_DIRECTORY_HPP

#include <quill/detail/config.hpp>
#include <quill/filesystem/file_status.hpp>
#include <quill/filesystem/operations.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/system/error_code.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <utility>
#include <vector>

namespace quill::filesystem {

// How the directory iterators treat unreadable directories, links and errors.
enum class directory_options : std::uint32_t {
    none = 0,
    skip_permission_denied = 0x1,   // an unreadable directory counts as empty
    follow_directory_symlink = 0x2, // descend into links to directories
    skip_dangling_symlinks = 0x4,   // with the above: pass over links to nothing
    pop_on_error = 0x8,             // after an error, leave the level instead of ending
    no_recursion_pending = 0x10     // the next increment does not descend
};

QUILL_FILESYSTEM_BITMASK_OPERATORS(directory_options)

class directory_entry;

namespace detail {
struct directory_entry_access;
struct iterator_access;
QUILL_FILESYSTEM_DECL file_status directory_entry_status(directory_entry const& entry,
                                                         error_code* ec);
QUILL_FILESYSTEM_DECL file_status directory_entry_symlink_status(directory_entry const& entry,
                                                                 error_code* ec);
QUILL_FILESYSTEM_DECL void directory_entry_refresh(directory_entry& entry, error_code* ec);
} // namespace detail

// A path with the statuses, size and last write time known of it, as the
// directory iterators produce them.
class directory_entry {
public:
    // An entry of path `p`, with the statuses given (unknown by default).
    directory_entry() = default;
    explicit directory_entry(filesystem::path const& p, file_status st = file_status(),
                             file_status symlink_st = file_status())
        : m_entry_path(p), m_cached_status(st), m_cached_symlink_status(symlink_st) {}

    // Set the path (or its last element) and the statuses, forgetting the size and time.
    void assign(filesystem::path const& p, file_status st = file_status(),
                file_status symlink_st = file_status()) {
        m_entry_path = p;
        m_cached_status = st;
        m_cached_symlink_status = symlink_st;
        forget_size_and_time();
    }
    void replace_filename(filesystem::path const& p, file_status st = file_status(),
                          file_status symlink_st = file_status()) {
        m_entry_path.remove_filename();
        m_entry_path /= p;
        m_cached_status = st;
        m_cached_symlink_status = symlink_st;
        forget_size_and_time();
    }

    // Reads the statuses, size and last write time again from the system.
    void refresh() { detail::directory_entry_refresh(*this, nullptr); }
    void refresh(error_code& ec) noexcept { detail::directory_entry_refresh(*this, &ec); }

    // The entry's path.
    filesystem::path const& path() const noexcept { return m_entry_path; }
    operator filesystem::path const&() const noexcept { return m_entry_path; }

    // The status, from the cache when it is known.
    file_status get_status(error_code* ec = nullptr) const {
        if (known(m_cached_status)) {
            if (ec)
                ec->clear();
            return m_cached_status;
        }
        return detail::directory_entry_status(*this, ec);
    }
    file_status get_symlink_status(error_code* ec = nullptr) const {
        if (known(m_cached_symlink_status)) {
            if (ec)
                ec->clear();
            return m_cached_symlink_status;
        }
        return detail::directory_entry_symlink_status(*this, ec);
    }

    // The size and last write time the listing (or refresh) gave; without one
    // (reparse points, directories, entries made by hand) they are those of
    // file_size(path()) and last_write_time(path()).
    std::uintmax_t get_file_size(error_code* ec = nullptr) const {
        if (m_file_size != unknown_size) {
            if (ec)
                ec->clear();
            return m_file_size;
        }
        return detail::file_size(m_entry_path, ec);
    }
    std::time_t get_last_write_time(error_code* ec = nullptr) const {
        if (m_last_write_time != unknown_time) {
            if (ec)
                ec->clear();
            return m_last_write_time;
        }
        return detail::last_write_time(m_entry_path, ec);
    }

    // The cached values, or the system's; the error_code forms report instead of throwing.
    std::uintmax_t file_size() const { return get_file_size(); }
    std::uintmax_t file_size(error_code& ec) const noexcept { return get_file_size(&ec); }
    std::time_t last_write_time() const { return get_last_write_time(); }
    std::time_t last_write_time(error_code& ec) const noexcept { return get_last_write_time(&ec); }

    // The statuses of the entry and of the entry itself (links not followed).
    file_status status() const { return get_status(); }
    file_status status(error_code& ec) const noexcept { return get_status(&ec); }
    file_status symlink_status() const { return get_symlink_status(); }
    file_status symlink_status(error_code& ec) const noexcept { return get_symlink_status(&ec); }

    // Predicates on status() (symlink_status() for is_symlink()).
    bool exists() const { return filesystem::exists(get_status()); }
    bool exists(error_code& ec) const noexcept {
        return filesystem::exists(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_directory() const { return filesystem::is_directory(get_status()); }
    bool is_directory(error_code& ec) const noexcept {
        return filesystem::is_directory(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_regular_file() const { return filesystem::is_regular_file(get_status()); }
    bool is_regular_file(error_code& ec) const noexcept {
        return filesystem::is_regular_file(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_symlink() const { return filesystem::is_symlink(get_symlink_status()); }
    bool is_symlink(error_code& ec) const noexcept {
        return filesystem::is_symlink(detail::status_for_predicate(get_symlink_status(&ec), ec));
    }
    bool is_other() const { return filesystem::is_other(get_status()); }
    bool is_other(error_code& ec) const noexcept {
        return filesystem::is_other(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_block_file() const { return filesystem::is_block_file(get_status()); }
    bool is_block_file(error_code& ec) const noexcept {
        return filesystem::is_block_file(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_character_file() const { return filesystem::is_character_file(get_status()); }
    bool is_character_file(error_code& ec) const noexcept {
        return filesystem::is_character_file(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_fifo() const { return filesystem::is_fifo(get_status()); }
    bool is_fifo(error_code& ec) const noexcept {
        return filesystem::is_fifo(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool is_socket() const { return filesystem::is_socket(get_status()); }
    bool is_socket(error_code& ec) const noexcept {
        return filesystem::is_socket(detail::status_for_predicate(get_status(&ec), ec));
    }
    bool status_known() const { return filesystem::status_known(get_status()); }

    // The number of hard links to the entry's file (asked of the system).
    std::uintmax_t hard_link_count() const {
        return detail::hard_link_count(m_entry_path, nullptr);
    }
    std::uintmax_t hard_link_count(error_code& ec) const noexcept {
        return detail::hard_link_count(m_entry_path, &ec);
    }

    // Ordered as the paths.
    friend bool operator==(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path == b.m_entry_path;
    }
    friend bool operator!=(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path != b.m_entry_path;
    }
    friend bool operator<(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path < b.m_entry_path;
    }
    friend bool operator>(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path > b.m_entry_path;
    }
    friend bool operator<=(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path <= b.m_entry_path;
    }
    friend bool operator>=(directory_entry const& a, directory_entry const& b) {
        return a.m_entry_path >= b.m_entry_path;
    }

private:
    // The error results of file_size and last_write_time, never a real value.
    static constexpr std::uintmax_t unknown_size = ~std::uintmax_t{0};
    static constexpr std::time_t unknown_time = INT64_MIN;

    static bool known(file_status s) noexcept {
        return s.type() != file_type::none && s.permissions() != perms::unknown;
    }
    void forget_size_and_time() noexcept {
        m_file_size = unknown_size;
        m_last_write_time = unknown_time;
    }

    friend struct detail::directory_entry_access;

    filesystem::path m_entry_path;
    mutable file_status m_cached_status;
    mutable file_status m_cached_symlink_status;
    std::uintmax_t m_file_size = unknown_size;
    std::time_t m_last_write_time = unknown_time;
};

class directory_iterator;
class recursive_directory_iterator;

namespace detail {

// Lets the compiled code fill an entry in place.
struct directory_entry_access {
    static filesystem::path& path(directory_entry& e) noexcept { return e.m_entry_path; }
    static filesystem::path const& path(directory_entry const& e) noexcept {
        return e.m_entry_path;
    }
    static file_status& status(directory_entry const& e) noexcept { return e.m_cached_status; }
    static file_status& symlink_status(directory_entry const& e) noexcept {
        return e.m_cached_symlink_status;
    }
    static bool known(file_status s) noexcept { return directory_entry::known(s); }
    static void set_statuses(directory_entry& e, file_status st) noexcept {
        e.m_cached_status = st;
        e.m_cached_symlink_status = st;
    }
    // The unknown values leave the answers to the system.
    static void set_size_and_time(directory_entry& e, std::uintmax_t size,
                                  std::time_t time) noexcept {
        e.m_file_size = size;
        e.m_last_write_time = time;
    }
    static constexpr std::uintmax_t unknown_size = directory_entry::unknown_size;
    static constexpr std::time_t unknown_time = directory_entry::unknown_time;
};

// The state that all copies of one directory iterator share.
struct dir_itr_imp {
    std::atomic<std::uint32_t> m_ref_count{1};
    directory_entry m_dir_entry;
    void* m_handle = nullptr; // the search handle; null once the listing ended
    // The listed directory as every entry after the first starts with it, and
    // where the listed name begins in the current entry's path: entries are
    // rebuilt from the two, never cut from the previous path (a cut reads the
    // text lexically, and after a bare drive or a long-path prefix it would
    // take more than the name).
    filesystem::path m_directory;
    std::size_t m_name_start = 0;
};

struct recur_dir_itr_imp;

QUILL_FILESYSTEM_DECL void directory_iterator_construct(directory_iterator& it, path const& p,
                                                        directory_options options, error_code* ec);
QUILL_FILESYSTEM_DECL void directory_iterator_increment(directory_iterator& it, error_code* ec);
QUILL_FILESYSTEM_DECL error_code dir_itr_close(void*& handle) noexcept;
QUILL_FILESYSTEM_DECL void dir_itr_release(dir_itr_imp* imp) noexcept;

QUILL_FILESYSTEM_DECL void recursive_directory_iterator_construct(recursive_directory_iterator& it,
                                                                  path const& p,
                                                                  directory_options options,
                                                                  error_code* ec);
QUILL_FILESYSTEM_DECL void recursive_directory_iterator_increment(recursive_directory_iterator& it,
                                                                  error_code* ec);
QUILL_FILESYSTEM_DECL void recursive_directory_iterator_pop(recursive_directory_iterator& it,
                                                            error_code* ec);
QUILL_FILESYSTEM_DECL void recur_dir_itr_release(recur_dir_itr_imp* imp) noexcept;

// A counted reference to a shared iterator state.
template <class Imp, void (*Release)(Imp*) noexcept>
class shared_state {
public:
    shared_state() noexcept = default;
    explicit shared_state(Imp* imp) noexcept : m_imp(imp) {}
    shared_state(shared_state const& other) noexcept : m_imp(other.m_imp) {
        if (m_imp)
            m_imp->m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    shared_state(shared_state&& other) noexcept : m_imp(std::exchange(other.m_imp, nullptr)) {}
    shared_state& operator=(shared_state other) noexcept {
        std::swap(m_imp, other.m_imp);
        return *this;
    }
    ~shared_state() {
        if (m_imp && m_imp->m_ref_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Release(m_imp);
    }

    Imp* get() const noexcept { return m_imp; }
    Imp* operator->() const noexcept { return m_imp; }
    void reset() noexcept { shared_state().swap(*this); }
    void swap(shared_state& other) noexcept { std::swap(m_imp, other.m_imp); }

private:
    Imp* m_imp = nullptr;
};

} // namespace detail

// Iterates over the entries of one directory, "." and ".." left out.
class directory_iterator {
public:
    // The iterator types of the standard library.
    using iterator_category = std::input_iterator_tag;
    using value_type = directory_entry;
    using difference_type = std::ptrdiff_t;
    using pointer = directory_entry const*;
    using reference = directory_entry const&;

    // The end iterator, or the first entry of `p`; the error_code forms report instead
    // of throwing and give the end iterator.
    directory_iterator() noexcept = default;
    explicit directory_iterator(path const& p,
                                directory_options options = directory_options::none) {
        detail::directory_iterator_construct(*this, p, options, nullptr);
    }
    directory_iterator(path const& p, error_code& ec) {
        detail::directory_iterator_construct(*this, p, directory_options::none, &ec);
    }
    directory_iterator(path const& p, directory_options options, error_code& ec) {
        detail::directory_iterator_construct(*this, p, options, &ec);
    }

    // The current entry.
    reference operator*() const noexcept { return m_imp->m_dir_entry; }
    pointer operator->() const noexcept { return &m_imp->m_dir_entry; }

    // Moves to the next entry; increment() reports errors through `ec`.
    directory_iterator& operator++() {
        detail::directory_iterator_increment(*this, nullptr);
        return *this;
    }
    directory_iterator& increment(error_code& ec) {
        detail::directory_iterator_increment(*this, &ec);
        return *this;
    }

    // Past the last entry.
    bool at_end() const noexcept { return !m_imp.get() || !m_imp->m_handle; }

    // Both at the end, or copies of one iterator.
    friend bool operator==(directory_iterator const& a, directory_iterator const& b) noexcept {
        bool const a_end = a.at_end();
        return a_end == b.at_end() && (a_end || a.m_imp.get() == b.m_imp.get());
    }
    friend bool operator!=(directory_iterator const& a, directory_iterator const& b) noexcept {
        return !(a == b);
    }

private:
    friend struct detail::iterator_access;

    detail::shared_state<detail::dir_itr_imp, &detail::dir_itr_release> m_imp;
};

// The iterator itself and the end iterator, for range-based for loops.
inline directory_iterator const& begin(directory_iterator const& it) noexcept {
    return it;
}
inline directory_iterator end(directory_iterator const&) noexcept {
    return directory_iterator();
}

namespace detail {
struct recur_dir_itr_imp {
    std::atomic<std::uint32_t> m_ref_count{1};
    std::vector<directory_iterator> m_stack; // the innermost level last
    directory_options m_options = directory_options::none;
};
} // namespace detail

// Iterates over the entries of a directory and, depth first, of its subdirectories.
class recursive_directory_iterator {
public:
    // The iterator types of the standard library.
    using iterator_category = std::input_iterator_tag;
    using value_type = directory_entry;
    using difference_type = std::ptrdiff_t;
    using pointer = directory_entry const*;
    using reference = directory_entry const&;

    // The end iterator, or the first entry of `p`; the error_code forms report instead
    // of throwing and give the end iterator.
    recursive_directory_iterator() noexcept = default;
    explicit recursive_directory_iterator(path const& p,
                                          directory_options options = directory_options::none) {
        detail::recursive_directory_iterator_construct(*this, p, options, nullptr);
    }
    recursive_directory_iterator(path const& p, error_code& ec) {
        detail::recursive_directory_iterator_construct(*this, p, directory_options::none, &ec);
    }
    recursive_directory_iterator(path const& p, directory_options options, error_code& ec) {
        detail::recursive_directory_iterator_construct(*this, p, options, &ec);
    }

    // The current entry.
    reference operator*() const noexcept { return *m_imp->m_stack.back(); }
    pointer operator->() const noexcept { return &*m_imp->m_stack.back(); }

    // Moves to the next entry, descending into a directory first unless disabled;
    // increment() reports errors through `ec`.
    recursive_directory_iterator& operator++() {
        detail::recursive_directory_iterator_increment(*this, nullptr);
        return *this;
    }
    recursive_directory_iterator& increment(error_code& ec) {
        detail::recursive_directory_iterator_increment(*this, &ec);
        return *this;
    }

    // The depth of the current entry: 0 in the starting directory (-1 at the end).
    int depth() const noexcept {
        return m_imp.get() ? static_cast<int>(m_imp->m_stack.size()) - 1 : -1;
    }
    // The options given; whether the next increment descends into a directory.
    directory_options options() const noexcept {
        return m_imp.get() ? m_imp->m_options : directory_options::none;
    }
    bool recursion_pending() const noexcept {
        return (options() & directory_options::no_recursion_pending) == directory_options::none;
    }
    // The next increment does not descend into the current entry.
    void disable_recursion_pending() noexcept {
        if (m_imp.get())
            m_imp->m_options |= directory_options::no_recursion_pending;
    }
    // Leaves the current directory and moves to the next entry of its parent.
    void pop() { detail::recursive_directory_iterator_pop(*this, nullptr); }
    void pop(error_code& ec) { detail::recursive_directory_iterator_pop(*this, &ec); }

    // Past the last entry.
    bool at_end() const noexcept { return !m_imp.get() || m_imp->m_stack.empty(); }

    // Both at the end, or copies of one iterator.
    friend bool operator==(recursive_directory_iterator const& a,
                           recursive_directory_iterator const& b) noexcept {
        bool const a_end = a.at_end();
        return a_end == b.at_end() && (a_end || a.m_imp.get() == b.m_imp.get());
    }
    friend bool operator!=(recursive_directory_iterator const& a,
                           recursive_directory_iterator const& b) noexcept {
        return !(a == b);
    }

private:
    friend struct detail::iterator_access;

    detail::shared_state<detail::recur_dir_itr_imp, &detail::recur_dir_itr_release> m_imp;
};

namespace detail {
// Lets the compiled code reach an iterator's shared state.
struct iterator_access {
    static auto& state(directory_iterator& it) noexcept { return it.m_imp; }
    static auto& state(recursive_directory_iterator& it) noexcept { return it.m_imp; }
};
} // namespace detail

// The iterator itself and the end iterator, for range-based for loops.
inline recursive_directory_iterator const& begin(recursive_directory_iterator const& it) noexcept {
    return it;
}
inline recursive_directory_iterator end(recursive_directory_iterator const&) noexcept {
    return recursive_directory_iterator();
}

} // namespace quill::filesystem

#endif
