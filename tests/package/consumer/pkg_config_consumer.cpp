// Built without CMake, with the flags pkg-config gives: a fiber and a check.
#include <quill/fiber.hpp>
#include <quill/test/unit_test.hpp>

int main() {
    int ran = 0;
    quill::fibers::fiber f([&ran] { ran = 1; });
    f.join();
    return ran == 1 ? 0 : 1;
}
