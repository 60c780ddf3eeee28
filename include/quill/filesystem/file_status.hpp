// What a path names: its type and permission bits, and the predicates on them.
#ifndef QUILL_FILESYSTEM_FILE_STATUS_HPP
#define QUILL_FILESYSTEM_FILE_STATUS_HPP

#include <cstdint>

namespace quill::filesystem {

// What kind of file a path names, as status() and symlink_status() report it.
enum class file_type : std::int32_t {
    none = 0,      // no status: determining it failed
    not_found = 1, // nothing exists at the path
    regular = 2,
    directory = 3,
    symlink = 4, // a symbolic link or a mount point (junction)
    block = 5,   // block to socket are never produced on Windows
    character = 6,
    fifo = 7,
    socket = 8,
    reparse_point = 9, // a reparse point of another kind
    unknown = 10,      // exists, but locked by another process
    // Used by the removal rules only: a link or mount point to a directory.
    directory_symlink = 11
};

// The permission bits of a file. Windows reports 0666, without the write bits for
// read-only files, and with the exec bits for programs (by their extension).
enum class perms : std::uint32_t {
    none = 0,
    owner_read = 0400,
    owner_write = 0200,
    owner_exec = 0100,
    owner_all = 0700,
    group_read = 040,
    group_write = 020,
    group_exec = 010,
    group_all = 070,
    others_read = 04,
    others_write = 02,
    others_exec = 01,
    others_all = 07,
    all = 0777,
    // Modifiers of permissions(): add or remove the given bits.
    add_bits = 0x1000,
    remove_bits = 0x2000,
    unknown = 0xFFFF
};

// The bit-set operators of a scoped enumeration.
#define QUILL_FILESYSTEM_BITMASK_OPERATORS(E)                                                      \
    constexpr E operator|(E a, E b) noexcept {                                                     \
        return E(std::uint32_t(a) | std::uint32_t(b));                                             \
    }                                                                                              \
    constexpr E operator&(E a, E b) noexcept {                                                     \
        return E(std::uint32_t(a) & std::uint32_t(b));                                             \
    }                                                                                              \
    constexpr E operator^(E a, E b) noexcept {                                                     \
        return E(std::uint32_t(a) ^ std::uint32_t(b));                                             \
    }                                                                                              \
    constexpr E operator~(E a) noexcept {                                                          \
        return E(~std::uint32_t(a));                                                               \
    }                                                                                              \
    constexpr E& operator|=(E& a, E b) noexcept {                                                  \
        return a = a | b;                                                                          \
    }                                                                                              \
    constexpr E& operator&=(E& a, E b) noexcept {                                                  \
        return a = a & b;                                                                          \
    }                                                                                              \
    constexpr E& operator^=(E& a, E b) noexcept {                                                  \
        return a = a ^ b;                                                                          \
    }

QUILL_FILESYSTEM_BITMASK_OPERATORS(perms)

// How permissions() combines the bits it is given with the file's: replace
// them, add them or remove them (exactly one of the three); nofollow acts on
// a link itself, which is what this platform always does.
enum class perm_options : std::uint32_t { replace = 0x1, add = 0x2, remove = 0x4, nofollow = 0x8 };

QUILL_FILESYSTEM_BITMASK_OPERATORS(perm_options)

// The type and permissions of a file.
class file_status {
public:
    // No status (file_type::none, perms::unknown), or the given one.
    constexpr file_status() noexcept = default;
    constexpr explicit file_status(file_type type, perms permissions = perms::unknown) noexcept
        : m_type(type), m_perms(permissions) {}

    // The type and the permissions, read or set.
    constexpr file_type type() const noexcept { return m_type; }
    constexpr void type(file_type type) noexcept { m_type = type; }
    constexpr perms permissions() const noexcept { return m_perms; }
    constexpr void permissions(perms permissions) noexcept { m_perms = permissions; }

    // Same type and same permissions.
    friend constexpr bool operator==(file_status const& a, file_status const& b) noexcept {
        return a.type() == b.type() && a.permissions() == b.permissions();
    }
    friend constexpr bool operator!=(file_status const& a, file_status const& b) noexcept {
        return !(a == b);
    }

private:
    file_type m_type = file_type::none;
    perms m_perms = perms::unknown;
};

// Predicates on a status: known (not file_type::none), existing, and of each type;
// is_other() is an existing file that is none of the others.
constexpr bool status_known(file_status s) noexcept {
    return s.type() != file_type::none;
}
constexpr bool exists(file_status s) noexcept {
    return status_known(s) && s.type() != file_type::not_found;
}
constexpr bool is_regular_file(file_status s) noexcept {
    return s.type() == file_type::regular;
}
constexpr bool is_directory(file_status s) noexcept {
    return s.type() == file_type::directory;
}
constexpr bool is_symlink(file_status s) noexcept {
    return s.type() == file_type::symlink;
}
// Block and character devices, pipes and sockets: types this platform never
// reports, so false for every status it gives.
constexpr bool is_block_file(file_status s) noexcept {
    return s.type() == file_type::block;
}
constexpr bool is_character_file(file_status s) noexcept {
    return s.type() == file_type::character;
}
constexpr bool is_fifo(file_status s) noexcept {
    return s.type() == file_type::fifo;
}
constexpr bool is_socket(file_status s) noexcept {
    return s.type() == file_type::socket;
}
constexpr bool is_other(file_status s) noexcept {
    return exists(s) && !is_regular_file(s) && !is_directory(s) && !is_symlink(s);
}

} // namespace quill::filesystem

#endif
