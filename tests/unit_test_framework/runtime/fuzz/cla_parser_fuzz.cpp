// Fuzzes the command-line parser: the input is a command line, one token per
// line. Whatever the tokens, the parser either stores arguments or raises one
// of the library's input errors; usage and help on the parameter a token
// names behave the same.
#include "../sample_parameters.hpp"

#include <quill/runtime/cla/parser.hpp>
#include <quill/runtime/errors.hpp>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace rt = quill::runtime;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static rt::parameters_store const parameters = sample::make_parameters();
    static std::ostringstream sink;
    static bool const quiet = [] {
        std::cerr.rdbuf(sink.rdbuf());
        return true;
    }();
    (void)quiet;

    std::vector<std::string> tokens{"prog"};
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<char*> argv;
    for (std::string& t : tokens)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    rt::cla::parser p(parameters);
    rt::arguments_store store;
    try {
        int const argc = p.parse(static_cast<int>(tokens.size()), argv.data(), store);
        if (argc < 1 || argc > static_cast<int>(tokens.size()) || argv[argc] != nullptr)
            __builtin_trap();
    } catch (rt::input_error const&) {
    }
    std::ostringstream os;
    for (std::string const& name : {tokens.back(), tokens.size() > 1 ? tokens[1] : tokens[0]}) {
        try {
            p.help(os, parameters, name, true);
            p.usage(os, name, false);
        } catch (rt::input_error const&) {
        }
    }
    sink.str("");
    return 0;
}
