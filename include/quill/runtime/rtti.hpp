// Type identity without language run-time type information: the address of a
// per-type object. For the argument types the library keeps, that object
// lives in the library, so that every module sees the same number.
#ifndef QUILL_RUNTIME_RTTI_HPP
#define QUILL_RUNTIME_RTTI_HPP

#include <quill/detail/config.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quill::unit_test {
enum log_level : int;
enum output_format : int;
enum report_level : int;
} // namespace quill::unit_test

namespace quill::runtime::rtti {

using id_t = std::uintptr_t; // a type's identity

namespace rtti_detail {

enum class kept_type { boolean, text, ulong, uint, texts, log_level, output_format, report_level };

QUILL_TEST_DECL id_t kept_type_id(kept_type t) noexcept;

// Any other type is identified within the module that uses it.
template <class T>
struct rttid_holder {
    static id_t inst() noexcept {
        static char const marker = 0;
        return reinterpret_cast<id_t>(&marker);
    }
};

template <kept_type K>
struct kept_holder {
    static id_t inst() noexcept { return kept_type_id(K); }
};

template <>
struct rttid_holder<bool> : kept_holder<kept_type::boolean> {};
template <>
struct rttid_holder<std::string> : kept_holder<kept_type::text> {};
template <>
struct rttid_holder<unsigned long> : kept_holder<kept_type::ulong> {};
template <>
struct rttid_holder<unsigned int> : kept_holder<kept_type::uint> {};
template <>
struct rttid_holder<std::vector<std::string>> : kept_holder<kept_type::texts> {};
template <>
struct rttid_holder<unit_test::log_level> : kept_holder<kept_type::log_level> {};
template <>
struct rttid_holder<unit_test::output_format> : kept_holder<kept_type::output_format> {};
template <>
struct rttid_holder<unit_test::report_level> : kept_holder<kept_type::report_level> {};

} // namespace rtti_detail

// The identity of T, equal across the libraries and the module.
template <class T>
id_t type_id() noexcept {
    return rtti_detail::rttid_holder<T>::inst();
}

} // namespace quill::runtime::rtti

#endif
