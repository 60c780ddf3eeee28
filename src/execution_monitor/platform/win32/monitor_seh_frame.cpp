// The language handler of the guarded-call frame (see monitor_seh_x64.S).
#include "execution_monitor/platform/win32/monitor_seh.hpp"

extern "C" {

// Offers an exception raised below the guarded frame to the call's filter and, if the filter
// accepts it, unwinds to quill_seh_landing with 1 as the result.
EXCEPTION_DISPOSITION quill_seh_frame_handler(EXCEPTION_RECORD* record, void* frame,
                                              CONTEXT* context, DISPATCHER_CONTEXT* dispatch) {
    // The unwind started below calls this handler again, and the filter must not be asked twice.
    if (record->ExceptionFlags & EXCEPTION_UNWIND)
        return ExceptionContinueSearch;
    // The offset must match where the assembly stores the pointer.
    auto const* call = *reinterpret_cast<quill_seh_call* const*>(static_cast<char*>(frame) + 32);
    EXCEPTION_POINTERS pointers = {record, context};
    LONG const decision = call->filter(&pointers, call->filter_context);
    if (decision == EXCEPTION_EXECUTE_HANDLER)
        RtlUnwindEx(frame, quill_seh_landing, record, reinterpret_cast<PVOID>(1), context,
                    dispatch->HistoryTable);
    return decision == EXCEPTION_CONTINUE_EXECUTION ? ExceptionContinueExecution
                                                    : ExceptionContinueSearch;
}

} // extern "C"
