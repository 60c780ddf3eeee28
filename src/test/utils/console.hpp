// The console behind the process's standard output and standard error, as
// the colour scopes see it: text attributes in the console's own encoding
// (foreground red 4, green 2, blue 1, intensity 8; background the same bits
// shifted by four; underscore 0x8000), read and written per stream. Each
// platform provides one device; the colouring rules themselves are shared.
#ifndef QUILL_SRC_TEST_CONSOLE_CONSOLE_HPP
#define QUILL_SRC_TEST_CONSOLE_CONSOLE_HPP

#include <quill/test/utils/setcolor.hpp>

#include <cstdint>
#include <ostream>

namespace quill::unit_test::console {

enum class standard_stream { output, error };

inline constexpr std::uint16_t foreground_mask = 0x0007;
inline constexpr std::uint16_t background_mask = 0x0070;
inline constexpr std::uint16_t intensity_bit = 0x0008;
inline constexpr std::uint16_t underscore_bit = 0x8000;

class device {
public:
    // False when the stream has no console behind it.
    virtual bool attached(standard_stream which) noexcept = 0;
    virtual bool get_attributes(standard_stream which, std::uint16_t& attributes) noexcept = 0;
    // `os` is the stream the attributes apply to.
    virtual void set_attributes(standard_stream which, std::ostream& os,
                                std::uint16_t attributes) noexcept = 0;

protected:
    ~device() = default;
};

// This platform's console.
device& platform_device() noexcept;

// Applies a colour scope to one standard stream through `dev`.
void apply(standard_stream which, std::ostream& os, utils::color_scope& scope,
           device& dev) noexcept;

// The attributes that show `scope` on a console whose attributes are `current`.
std::uint16_t compose(utils::color_scope const& scope, std::uint16_t current) noexcept;

} // namespace quill::unit_test::console

#endif
