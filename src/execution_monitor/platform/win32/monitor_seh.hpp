// A call inside a frame with its own structured-exception handler: the
// filter sees every exception raised below it and, when it returns
// EXCEPTION_EXECUTE_HANDLER, the stack is unwound back to the frame and the
// call returns 1. GCC has no __try/__except; this is the same thing.
#ifndef QUILL_SRC_TEST_PLATFORM_WIN32_MONITOR_SEH_HPP
#define QUILL_SRC_TEST_PLATFORM_WIN32_MONITOR_SEH_HPP

#include <windows.h>

extern "C" {

using quill_seh_filter = LONG (*)(EXCEPTION_POINTERS* exception, void* context);

struct quill_seh_call {
    void (*body)(void*);
    void* arg;
    quill_seh_filter filter;
    void* filter_context;
    void* frame; // set by the call: its establisher frame
};

// 0 when body(arg) returned, 1 when the filter chose to handle an exception.
int quill_seh_guarded_call(quill_seh_call* call);

// Where a handled exception comes back to, with the stack pointer at `frame`
// and 1 in eax.
extern char quill_seh_landing[];

} // extern "C"

#endif
