/*
 * Turns failures into a thrown execution_exception and caught exceptions into readable text.
 * raise_failure() formats into one static buffer that the thrown exception points at, so the text
 * holds only until the next failure is raised. describe_exception() builds its text in ordinary
 * strings, with type_name() supplying the type.
 */
#include "execution_monitor/failure_report.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace quill::detail {

namespace {

// The text of the last raised failure, shared by the whole process so that
// raising needs no allocation (and works from the fault path).
char failure_message_buffer[4096];

} // namespace

void raise_failure(execution_exception::failure_code code, quill::exception const* origin,
                   char const* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(failure_message_buffer, sizeof failure_message_buffer, format, args);
    va_end(args);
    // Longer texts are cut to 4095 characters; this keeps the buffer terminated even if formatting
    // fails.
    failure_message_buffer[sizeof failure_message_buffer - 1] = '\0';

    execution_exception::location where;
    if (origin) {
        // An unknown line is -1, which would turn into a huge unsigned number, so it becomes 0.
        int const line = origin->origin_line();
        where = execution_exception::location(origin->origin_file(),
                                              line == -1 ? 0 : static_cast<std::size_t>(line),
                                              origin->origin_function());
    }
    // An empty text, such as one formatted from an empty string, is replaced by a general message.
    cstring const text = failure_message_buffer[0] != '\0'
                             ? cstring(failure_message_buffer)
                             : cstring("uncaught exception, system error or abort requested");
    throw execution_exception(code, text, where);
}

std::string type_name(std::type_info const& type) {
#if defined(__GNUG__)
    int status = 0;
    // The demangled name is allocated with malloc and has to be released with free. On failure the
    // mangled name is returned instead.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && readable) {
        std::string name(readable);
        std::free(readable);
        return name;
    }
    std::free(readable);
#endif
    return type.name();
}

std::string describe_exception(quill::exception const* qe, std::exception const* se, bool with_what,
                               bool verbose) {
    if (!qe && !se)
        return "Unknown exception.";
    // Given one base, the cast searches the whole object for the other. It stays null if the
    // object lacks it, so later steps test each pointer.
    if (!qe)
        qe = dynamic_cast<quill::exception const*>(se);
    else if (!se)
        se = dynamic_cast<std::exception const*>(qe);

    char const* what = nullptr;
    if (se && with_what) {
        what = se->what();
        // what() may already be this object's own diagnostic text.
        if (what && qe && qe->error_info_container() &&
            qe->error_info_container()->cached_diagnostic() == what)
            return what;
    }

    std::ostringstream os;
    if (verbose && qe) {
        char const* function = qe->origin_function();
        char const* file = qe->origin_file();
        int const line = qe->origin_line();
        if (function || file || line != -1) {
            if (file) {
                os << file;
                if (line != -1)
                    os << '(' << line << "): ";
            }
            os << "Throw in function " << (function ? function : "(unknown)") << '\n';
        } else {
            os << "Throw location unknown (consider using QUILL_THROW_EXCEPTION)\n";
        }
    }
    if (verbose)
        os << "Dynamic exception type: " << type_name(qe ? typeid(*qe) : typeid(*se)) << '\n';
    if (verbose && with_what && se)
        os << "std::exception::what: " << (what ? what : "(null)") << '\n';

    std::string header = os.str();
    if (qe) {
        // The header is handed over to be part of the full diagnostic, and is returned alone only
        // when that text is null or empty.
        char const* text = qe->diagnostic_information(header.c_str());
        if (text && *text)
            return text;
    }
    return header;
}

} // namespace quill::detail
