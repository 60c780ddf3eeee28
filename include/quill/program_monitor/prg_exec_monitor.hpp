// A program's own main function run under the execution monitor: every
// failure is caught and a one-line verdict printed. The program's main hands
// its real main (conventionally cpp_main) over:
//
//   int main(int argc, char** argv) {
//       return quill::prg_exec_monitor_main(&cpp_main, argc, argv);
//   }
#ifndef QUILL_PROGRAM_MONITOR_PRG_EXEC_MONITOR_HPP
#define QUILL_PROGRAM_MONITOR_PRG_EXEC_MONITOR_HPP

#include <quill/detail/config.hpp>

namespace quill {

// Runs cpp_main(argc, argv) monitored. Returns 0 when it returned 0, 1 when it
// returned anything else, 200 when a failure was caught.
// QUILL_TEST_CATCH_SYSTEM_ERRORS=no leaves system errors to the platform;
// QUILL_PRG_MON_CONFIRM=no keeps a success quiet.
QUILL_PRG_EXEC_MONITOR_DECL int prg_exec_monitor_main(int (*cpp_main)(int, char**), int argc,
                                                      char** argv);

} // namespace quill

#endif
