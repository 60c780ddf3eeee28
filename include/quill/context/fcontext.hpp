// The machine-level context switch.
//
// A context is a suspended computation on a stack that the caller owns. Its
// handle is the address of the registers it saved on that stack when it
// suspended; a handle is good for exactly one resumption. Switching hands over
// one pointer-sized value and tells the resumed side which context suspended.
//
// The three routines have C linkage and plain names, so that C, C++ and
// assembly reach them alike. Nothing is allocated and nothing is checked:
// resuming a dead, zero or freed handle is undefined.
#ifndef QUILL_CONTEXT_FCONTEXT_HPP
#define QUILL_CONTEXT_FCONTEXT_HPP

#include <quill/detail/config.hpp>

#include <stddef.h>

#ifdef __cplusplus
namespace quill::context {
extern "C" {
#endif

// A suspended context, or zero for none.
typedef void* fcontext_handle;
// The name the switching functions use for a handle.
typedef fcontext_handle fcontext_t;

// What a resumed context receives: who suspended to resume it, and the value
// it passed along.
typedef struct fcontext_transfer {
    fcontext_t from; // the context that suspended; resume it to go back
    void* data;      // the value it passed along
} fcontext_transfer;

// The function a new context runs when it is first resumed. It must never
// return: a context's entry function that returns ends the process with
// status 0.
typedef void (*fcontext_entry)(fcontext_transfer);

// A function run on top of a resumed context; its result becomes the result
// of the call through which that context had suspended.
typedef fcontext_transfer (*fcontext_ontop_function)(fcontext_transfer);

// Prepares a suspended context on the stack whose highest address is `sp`
// and whose usable size is `size`; `fn` runs on it when it is first resumed.
// Switches nothing.
QUILL_CONTEXT_DECL fcontext_t make_fcontext(void* sp, size_t size, fcontext_entry fn);

// Suspends the running context and resumes `to`, handing it `data`. Returns
// when some context resumes this one again.
QUILL_CONTEXT_DECL fcontext_transfer jump_fcontext(fcontext_t to, void* data);

// Like jump_fcontext, but first runs `fn` on `to`'s stack with the record
// {suspended context, data}; what `fn` returns is what `to`'s pending switch
// returns. `to` must have run already (a new context is started with
// jump_fcontext).
QUILL_CONTEXT_DECL fcontext_transfer ontop_fcontext(fcontext_t to, void* data,
                                                    fcontext_ontop_function fn);

#ifdef __cplusplus
} // extern "C"
} // namespace quill::context
#endif

#endif
