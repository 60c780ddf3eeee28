// A context whose entry function returns: the process ends with status 0 and
// main never continues.
#include <quill/context/fcontext.hpp>

#include <cstdio>
#include <vector>

namespace {

void returns_at_once(quill::context::fcontext_transfer) {
    std::puts("entry function returns");
    std::fflush(stdout);
}

} // namespace

int main() {
    std::vector<unsigned char> stack(64 * 1024);
    quill::context::jump_fcontext(
        quill::context::make_fcontext(stack.data() + stack.size(), stack.size(), returns_at_once),
        nullptr);
    std::puts("back in main");
    return 1;
}
