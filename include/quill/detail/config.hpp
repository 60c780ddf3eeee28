// Symbol visibility and the export macro of each deliverable.
//
// Each library defines its QUILL_<LIB>_SOURCE while it is compiled, so that its
// declarations export; everyone else sees them imported. QUILL_<LIB>_STATIC
// (set by static test builds) leaves the macro empty.
#ifndef QUILL_DETAIL_CONFIG_HPP
#define QUILL_DETAIL_CONFIG_HPP

#if defined(_WIN32)
#define QUILL_SYMBOL_EXPORT __declspec(dllexport)
#define QUILL_SYMBOL_IMPORT __declspec(dllimport)
// Types whose type information must be one across module boundaries
// (exceptions, classes with virtual functions used by callers).
#define QUILL_SYMBOL_VISIBLE
#else
#define QUILL_SYMBOL_EXPORT __attribute__((visibility("default")))
#define QUILL_SYMBOL_IMPORT __attribute__((visibility("default")))
#define QUILL_SYMBOL_VISIBLE __attribute__((visibility("default")))
#endif

// quill_unit_test_framework
#if defined(QUILL_TEST_STATIC)
#define QUILL_TEST_DECL
#elif defined(QUILL_TEST_SOURCE)
#define QUILL_TEST_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_TEST_DECL QUILL_SYMBOL_IMPORT
#endif

// The execution monitor and the debugger support, held (and exported) by both
// quill_unit_test_framework and quill_prg_exec_monitor.
#if defined(QUILL_EXECUTION_MONITOR_STATIC)
#define QUILL_EXECUTION_MONITOR_DECL
#elif defined(QUILL_EXECUTION_MONITOR_SOURCE)
#define QUILL_EXECUTION_MONITOR_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_EXECUTION_MONITOR_DECL QUILL_SYMBOL_IMPORT
#endif

// quill_prg_exec_monitor
#if defined(QUILL_PRG_EXEC_MONITOR_STATIC)
#define QUILL_PRG_EXEC_MONITOR_DECL
#elif defined(QUILL_PRG_EXEC_MONITOR_SOURCE)
#define QUILL_PRG_EXEC_MONITOR_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_PRG_EXEC_MONITOR_DECL QUILL_SYMBOL_IMPORT
#endif

// quill_filesystem
#if defined(QUILL_FILESYSTEM_STATIC)
#define QUILL_FILESYSTEM_DECL
#elif defined(QUILL_FILESYSTEM_SOURCE)
#define QUILL_FILESYSTEM_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_FILESYSTEM_DECL QUILL_SYMBOL_IMPORT
#endif

// quill_fiber
#if defined(QUILL_FIBERS_STATIC)
#define QUILL_FIBERS_DECL
#elif defined(QUILL_FIBERS_SOURCE)
#define QUILL_FIBERS_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_FIBERS_DECL QUILL_SYMBOL_IMPORT
#endif

// quill_context
#if defined(QUILL_CONTEXT_STATIC)
#define QUILL_CONTEXT_DECL
#elif defined(QUILL_CONTEXT_SOURCE)
#define QUILL_CONTEXT_DECL QUILL_SYMBOL_EXPORT
#else
#define QUILL_CONTEXT_DECL QUILL_SYMBOL_IMPORT
#endif

// The name of the enclosing function, as precise as the compiler gives it.
#if defined(__GNUC__) || defined(__clang__)
#define QUILL_CURRENT_FUNCTION __PRETTY_FUNCTION__
#elif defined(_MSC_VER)
#define QUILL_CURRENT_FUNCTION __FUNCSIG__
#else
#define QUILL_CURRENT_FUNCTION __func__
#endif

#endif
