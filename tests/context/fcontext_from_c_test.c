/* The three routines called from C: a context created, resumed, answering
 * and resumed through a function run on top of it. Exits with 0 on success. */
#include <quill/context/fcontext.hpp>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static void add_one(fcontext_transfer t) {
    for (;;)
        t = jump_fcontext(t.from, (void*)((uintptr_t)t.data + 1));
}

static fcontext_transfer double_it(fcontext_transfer t) {
    fcontext_transfer const result = {t.from, (void*)((uintptr_t)t.data * 2)};
    return result;
}

int main(void) {
    size_t const size = 64 * 1024;
    unsigned char* const stack = malloc(size);
    int failures = 0;
    if (stack == NULL)
        return 2;
    fcontext_t other = make_fcontext(stack + size, size, add_one);
    fcontext_transfer t = jump_fcontext(other, (void*)41);
    failures += (uintptr_t)t.data != 42;
    /* add_one's pending switch returns {main, 20}; it answers 21. */
    t = ontop_fcontext(t.from, (void*)10, double_it);
    failures += (uintptr_t)t.data != 21;
    free(stack);
    printf("%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
