// filesystem_error keeps its paths and composed text in one record that all
// copies share; the count is atomic so copies may die on different threads.
#include <quill/filesystem/exception.hpp>

#include <atomic>
#include <cstdint>
#include <new>

namespace quill::filesystem {

// Holds what the copies of one exception share: two paths and the message built from them.
// Constructors attach a new record, copies add to its count, and the last owner to let go deletes
// it. The record may be missing when memory ran out, so each accessor has a fallback: empty paths,
// and the base class's text. The full message is composed on the first call of what() and kept in
// the record for later calls.
struct filesystem_error::shared_record {
    std::atomic<std::uint32_t> m_use_count{1};
    path m_path1;
    path m_path2;
    std::string m_what_text;
};

filesystem_error::filesystem_error(std::string const& what_arg, system::error_code ec)
    : system::system_error(what_arg, ec) {
    attach(get_empty_path(), get_empty_path());
}

filesystem_error::filesystem_error(std::string const& what_arg, path const& p1,
                                   system::error_code ec)
    : system::system_error(what_arg, ec) {
    attach(p1, get_empty_path());
}

filesystem_error::filesystem_error(std::string const& what_arg, path const& p1, path const& p2,
                                   system::error_code ec)
    : system::system_error(what_arg, ec) {
    attach(p1, p2);
}

// Relaxed order is enough, because `other` holds a reference that keeps the record alive
// meanwhile.
filesystem_error::filesystem_error(filesystem_error const& other) noexcept
    : system::system_error(other), m_record(other.m_record) {
    if (m_record)
        m_record->m_use_count.fetch_add(1, std::memory_order_relaxed);
}

filesystem_error& filesystem_error::operator=(filesystem_error const& other) noexcept {
    if (this != &other) {
        system::system_error::operator=(other);
        // The new reference is taken before the old one is dropped; for two objects sharing a
        // record the count goes 2, 3, 2.
        if (other.m_record)
            other.m_record->m_use_count.fetch_add(1, std::memory_order_relaxed);
        release();
        m_record = other.m_record;
    }
    return *this;
}

filesystem_error::~filesystem_error() {
    release();
}

// Copying a path can throw as well as the allocation; either way the half-filled record is freed
// and the exception is left without one.
void filesystem_error::attach(path const& p1, path const& p2) noexcept {
    // Without memory for the record the exception still reports its code.
    try {
        shared_record* r = new shared_record;
        try {
            r->m_path1 = p1;
            r->m_path2 = p2;
        } catch (...) {
            delete r;
            throw;
        }
        m_record = r;
    } catch (...) {
        m_record = nullptr;
    }
}

void filesystem_error::release() noexcept {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last owner.
    // Acquire-release order makes the other owners' earlier writes visible before the delete.
    if (m_record && m_record->m_use_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_record;
    m_record = nullptr;
}

path const& filesystem_error::get_empty_path() {
    static path const empty;
    return empty;
}

// The reference points into the shared record, so it lasts only while some copy still holds that
// record.
path const& filesystem_error::path1() const noexcept {
    return m_record ? m_record->m_path1 : get_empty_path();
}

path const& filesystem_error::path2() const noexcept {
    return m_record ? m_record->m_path2 : get_empty_path();
}

char const* filesystem_error::what() const noexcept {
    if (!m_record)
        return system::system_error::what();
    try {
        // Empty text means not composed yet. With both paths the result reads like: message: "a",
        // "b". An empty path is left out along with its quotes.
        if (m_record->m_what_text.empty()) {
            std::string text = system::system_error::what();
            path::codecvt_type const& cvt = path::codecvt();
            if (!m_record->m_path1.empty()) {
                text += ": \"";
                path_traits::convert(m_record->m_path1.native().data(),
                                     m_record->m_path1.native().data() + m_record->m_path1.size(),
                                     text, cvt);
                text += '"';
            }
            if (!m_record->m_path2.empty()) {
                text += ", \"";
                path_traits::convert(m_record->m_path2.native().data(),
                                     m_record->m_path2.native().data() + m_record->m_path2.size(),
                                     text, cvt);
                text += '"';
            }
            // Stored only once complete, so a conversion that throws halfway leaves no partial
            // message behind.
            m_record->m_what_text = std::move(text);
        }
        return m_record->m_what_text.c_str();
    } catch (...) {
        // With the text empty, the next call tries to compose it again.
        m_record->m_what_text.clear();
        return system::system_error::what();
    }
}

} // namespace quill::filesystem
