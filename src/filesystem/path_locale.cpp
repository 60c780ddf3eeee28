// The process-wide locale whose facet converts the narrow text of paths.
#include <quill/filesystem/detail/windows_file_codecvt.hpp>
#include <quill/filesystem/path.hpp>

namespace quill::filesystem {

namespace {

std::locale& path_locale() {
    // The locale owns the facet (reference count 0).
    static std::locale loc(std::locale(), new windows_file_codecvt);
    return loc;
}

} // namespace

path::codecvt_type const& path::codecvt() {
    return std::use_facet<codecvt_type>(path_locale());
}

std::locale path::imbue(std::locale const& loc) {
    std::locale& current = path_locale();
    std::locale previous = current;
    current = loc;
    return previous;
}

std::string path::string(codecvt_type const& cvt) const {
    std::string result;
    path_traits::convert(m_pathname.data(), m_pathname.data() + m_pathname.size(), result, cvt);
    return result;
}

} // namespace quill::filesystem
