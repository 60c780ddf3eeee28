/*
 * Converts between UTF-8 and wide characters for streams and paths, treating every wide character
 * as one 16-bit unit. Reading and writing share the lead octet table, indexed by the number of
 * continuation octets. No shift state is kept between calls: when input or room runs out inside a
 * sequence, the next pointers go back to its start, and the caller repeats it with more data.
 */
#include <quill/filesystem/detail/utf8_codecvt_facet.hpp>

#include <cstdint>

namespace quill::filesystem::detail {

namespace {

// The marker of a lead octet, by the number of continuation octets.
constexpr unsigned char octet1_modifier_table[] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// A wide character is one 16-bit unit, also where wchar_t is wider.
std::uint32_t unit_of(wchar_t c) noexcept {
    return static_cast<std::uint32_t>(c) & 0xFFFFu;
}

} // namespace

utf8_codecvt_facet::utf8_codecvt_facet(std::size_t no_locale_manage)
    : std::codecvt<wchar_t, char, std::mbstate_t>(no_locale_manage) {}

// False makes file streams call do_in and do_out instead of copying the characters unconverted.
bool utf8_codecvt_facet::do_always_noconv() const noexcept {
    return false;
}

// The longest sequence that do_in may consume for one wide character.
int utf8_codecvt_facet::do_max_length() const noexcept {
    return 6;
}

// Zero tells the library that the number of octets per character varies.
int utf8_codecvt_facet::do_encoding() const noexcept {
    return 0;
}

// Counts the leading one bits by masks: 0xE2 & 0xF0 is 0xE0, so the length is 3. The octet is
// expected to be a valid lead; others, such as 0x80, fall through to 6, which is why do_in tests
// the lead first.
unsigned int utf8_codecvt_facet::get_octet_count(unsigned char lead_octet) {
    if (lead_octet < 0x80)
        return 1;
    if ((lead_octet & 0xE0) == 0xC0)
        return 2;
    if ((lead_octet & 0xF0) == 0xE0)
        return 3;
    if ((lead_octet & 0xF8) == 0xF0)
        return 4;
    if ((lead_octet & 0xFC) == 0xF8)
        return 5;
    return 6;
}

unsigned int utf8_codecvt_facet::get_cont_octet_count(unsigned char lead_octet) {
    return get_octet_count(lead_octet) - 1;
}

// One octet holds 7 bits, two hold 11 and three hold 16. As unit_of leaves 16 bits at most, two
// continuation octets are always enough.
unsigned int utf8_codecvt_facet::get_cont_octet_out_count(wchar_t word) const {
    std::uint32_t const unit = unit_of(word);
    if (unit < 0x80)
        return 0;
    if (unit < 0x800)
        return 1;
    return 2;
}

// 0x80 to 0xBF can only continue a sequence, and 0xFE and 0xFF have no place in any.
bool utf8_codecvt_facet::invalid_leading_octet(unsigned char octet) const {
    return (octet >= 0x80 && octet <= 0xBF) || octet > 0xFD;
}

bool utf8_codecvt_facet::invalid_continuing_octet(unsigned char octet) const {
    return octet < 0x80 || octet > 0xBF;
}

std::codecvt_base::result utf8_codecvt_facet::do_in(std::mbstate_t&, char const* from,
                                                    char const* from_end, char const*& from_next,
                                                    wchar_t* to, wchar_t* to_end,
                                                    wchar_t*& to_next) const {
    while (from != from_end && to != to_end) {
        auto const lead = static_cast<unsigned char>(*from);
        if (invalid_leading_octet(lead)) {
            from_next = from;
            to_next = to;
            return error;
        }
        unsigned int const cont_count = get_cont_octet_count(lead);
        // Removing the marker leaves the payload bits of the lead; each continuation octet then
        // adds six more. For E2 82 AC the value goes from 2 to 2 * 64 + 2 = 130 and then to 130 *
        // 64 + 44 = 8364, which is 0x20AC.
        std::uint32_t value = lead - octet1_modifier_table[cont_count];
        char const* const sequence_start = from;
        ++from;
        unsigned int read = 0;
        while (read != cont_count && from != from_end) {
            auto const octet = static_cast<unsigned char>(*from);
            if (invalid_continuing_octet(octet)) {
                from_next = from;
                to_next = to;
                return error;
            }
            value = value * 64 + (octet - 0x80u);
            ++from;
            ++read;
        }
        // The input ended inside the sequence. Its octets are given back from the lead on, because
        // no state remembers the part already read.
        if (read != cont_count) {
            from_next = sequence_start;
            to_next = to;
            return partial;
        }
        *to++ = static_cast<wchar_t>(value & 0xFFFFu);
    }
    from_next = from;
    to_next = to;
    // Leaving the loop with input left means that the target is full, which counts as partial.
    // Empty input is ok.
    return from == from_end ? ok : partial;
}

std::codecvt_base::result utf8_codecvt_facet::do_out(std::mbstate_t&, wchar_t const* from,
                                                     wchar_t const* from_end,
                                                     wchar_t const*& from_next, char* to,
                                                     char* to_end, char*& to_next) const {
    while (from != from_end && to != to_end) {
        std::uint32_t const unit = unit_of(*from);
        // The count picks both the shift and the marker of the lead. 0x20AC needs two continuation
        // octets: 0x20AC >> 12 is 2, plus 0xE0 gives E2, and the loop adds 82 and AC.
        unsigned int const cont_count = get_cont_octet_out_count(*from);
        char* const sequence_start = to;
        *to++ = static_cast<char>((unit >> (6 * cont_count)) + octet1_modifier_table[cont_count]);
        unsigned int written = 0;
        while (written != cont_count && to != to_end) {
            // The highest six bits go first, so with two continuation octets the shifts are 6 and
            // then 0.
            unsigned int const shift = 6 * (cont_count - 1 - written);
            *to++ = static_cast<char>(((unit >> shift) & 0x3Fu) | 0x80u);
            ++written;
        }
        // The room ran out. Octets already written lie beyond to_next and do not count, and from
        // still points at the same character, so the next call writes it whole.
        if (written != cont_count) {
            from_next = from;
            to_next = sequence_start;
            return partial;
        }
        ++from;
    }
    from_next = from;
    to_next = to;
    return from == from_end ? ok : partial;
}

std::codecvt_base::result utf8_codecvt_facet::do_unshift(std::mbstate_t&, char* to, char*,
                                                         char*& to_next) const {
    // There is no shift state to close, so nothing is written.
    to_next = to;
    return ok;
}

// Gives the number of octets in at most max whole sequences, going by the lead octets alone. For
// E2 82 AC 41 and a max of 1 it is 3.
int utf8_codecvt_facet::do_length(std::mbstate_t&, char const* from, char const* from_end,
                                  std::size_t max) const {
    char const* p = from;
    std::size_t sequences = 0;
    while (sequences < max && p < from_end) {
        std::size_t const length = get_octet_count(static_cast<unsigned char>(*p));
        if (length > static_cast<std::size_t>(from_end - p))
            break; // would run past the range
        p += length;
        ++sequences;
    }
    return p > from ? static_cast<int>(p - from) : 0;
}

int utf8_codecvt_facet::do_length(std::mbstate_t const& state, char const* from,
                                  char const* from_end, std::size_t max) const {
    // The other overload takes a state it could modify, so it gets a copy; being non-const, the
    // copy also selects that overload.
    std::mbstate_t copy = state;
    return do_length(copy, from, from_end, max);
}

} // namespace quill::filesystem::detail
