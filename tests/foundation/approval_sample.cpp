// Writes to both streams and exits with 3, for the approval test of the test
// tooling itself.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    char const* greeting = std::getenv("QUILL_SAMPLE_GREETING");
    std::printf("greeting: %s\n", greeting ? greeting : "(none)");
    for (int i = 1; i < argc; ++i)
        std::printf("argument %d: %s\n", i, argv[i]);
    std::printf("testing time: 1234us\nelapsed 99 ticks\n");
    std::fflush(stdout);
    std::fprintf(stderr, "to stderr\n");
    return 3;
}
