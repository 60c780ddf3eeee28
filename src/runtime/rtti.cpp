/*
 * Turns a kept type into an id, the address of its own static marker byte.
 */
#include <quill/runtime/rtti.hpp>

namespace quill::runtime::rtti::rtti_detail {

id_t kept_type_id(kept_type t) noexcept {
    static char const markers[8] = {};
    return reinterpret_cast<id_t>(&markers[static_cast<int>(t)]);
}

} // namespace quill::runtime::rtti::rtti_detail
