// The building blocks every Quill library shares: a string view, a callable,
// and exceptions that remember where they were thrown.
#include <quill/bad_function_call.hpp>
#include <quill/exception.hpp>
#include <quill/function.hpp>
#include <quill/linked_version.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <iostream>
#include <stdexcept>

// Prints the library version, then tries a trimmed string view, a callable holding a lambda, and
// two exceptions, each caught on the spot so that the program runs on to return 0.
int main() {
    std::cout << "Quill " << quill_unit_test_framework_version() << "\n";

    quill::cstring name = "  master suite  ";
    std::cout << "trimmed: [" << name.trim() << "]\n";

    quill::function<int(int)> twice = [](int x) { return 2 * x; };
    std::cout << "twice(21) = " << twice(21) << "\n";

    try {
        QUILL_THROW_EXCEPTION(std::invalid_argument("no such suite"));
    } catch (std::invalid_argument const& e) {
        // A cross-cast: std::invalid_argument is unrelated to quill::exception, so only the thrown
        // object's dynamic type links them; without that base the cast would throw std::bad_cast.
        auto const& origin = dynamic_cast<quill::exception const&>(e);
        std::cout << "caught \"" << e.what() << "\" thrown at " << origin.origin_file() << "("
                  << origin.origin_line() << ")\n";
    }

    quill::function<void()> nothing;
    try {
        // No target was assigned, so the call ends in the handler below.
        nothing();
    } catch (quill::bad_function_call const& e) {
        std::cout << "empty call: " << e.what() << "\n";
    }
    return 0;
}
