// Console colouring for the log, the reports, the progress bar and the help
// output. A colour scope is opened around a piece of output and closed after
// it; it acts only when enabled and only on the process's standard output and
// standard error objects, and it never changes the characters written.
//
//   utils::scoped_color colour(os, enabled, utils::attr_bright, utils::color_red);
//   os << "failed";   // closing (also by an exception) restores the console
#ifndef QUILL_TEST_UTILS_SETCOLOR_HPP
#define QUILL_TEST_UTILS_SETCOLOR_HPP

#include <quill/detail/config.hpp>

#include <cstdint>
#include <ostream>

namespace quill {
namespace unit_test {
namespace utils {

// How text is drawn.
enum text_attr { attr_normal = 0, attr_bright = 1, attr_underline = 4 };

// The console colours (ANSI order).
enum text_color {
    color_black = 0,
    color_red = 1,
    color_green = 2,
    color_yellow = 3,
    color_blue = 4,
    color_magenta = 5,
    color_cyan = 6,
    color_white = 7,
    color_current = 9 // keep what the console has
};

// One application of colour to a stream. `cell`, when given, receives the
// console attributes in effect before colouring began; a reset writes them
// back.
struct color_scope {
    bool enabled = false;                  // false: the scope writes nothing
    text_attr attr = attr_normal;          // the attribute to set
    text_color foreground = color_current; // the text colour to set
    text_color background = color_current; // the background to set
    std::uint16_t* cell = nullptr;         // where the previous attributes are kept
    bool reset = false;                    // restores instead of colouring
    bool saved = false;                    // the previous attributes are in `cell`

    // A scope with these settings.
    color_scope(bool is_enabled, text_attr attribute, text_color fg, text_color bg,
                std::uint16_t* saved_cell, bool is_reset = false) noexcept
        : enabled(is_enabled), attr(attribute), foreground(fg), background(bg), cell(saved_cell),
          reset(is_reset) {}

    // The scope that closes one opened with the same cell.
    static color_scope closing(bool is_enabled, std::uint16_t* saved_cell) noexcept {
        return color_scope(is_enabled, attr_normal, color_current, color_current, saved_cell, true);
    }
};

// Applies the scope to the stream. Never throws; console failures are ignored.
QUILL_TEST_DECL void apply_color(std::ostream& os, color_scope& scope) noexcept;

// Applies the scope: os << color_scope(...).
inline std::ostream& operator<<(std::ostream& os, color_scope& scope) noexcept {
    apply_color(os, scope);
    return os;
}
inline std::ostream& operator<<(std::ostream& os, color_scope&& scope) noexcept {
    apply_color(os, scope);
    return os;
}

// Opens a scope on construction and closes it on destruction. Without a
// cell of the caller's the scope saves into a cell of its own.
class scoped_color {
public:
    // Colours `os` until destroyed, if `enabled`.
    scoped_color(std::ostream& os, bool enabled, text_attr attr = attr_bright,
                 text_color foreground = color_current, text_color background = color_current,
                 std::uint16_t* cell = nullptr) noexcept
        : m_os(os), m_enabled(enabled), m_cell(cell ? cell : &m_local_cell) {
        color_scope open(enabled, attr, foreground, background, m_cell);
        apply_color(m_os, open);
    }
    ~scoped_color() {
        color_scope close = color_scope::closing(m_enabled, m_cell);
        apply_color(m_os, close);
    }
    scoped_color(scoped_color const&) = delete;
    scoped_color& operator=(scoped_color const&) = delete;

private:
    std::ostream& m_os;
    bool m_enabled;
    std::uint16_t m_local_cell = 0;
    std::uint16_t* m_cell;
};

} // namespace utils
} // namespace unit_test
} // namespace quill

#endif
