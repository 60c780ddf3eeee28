# The public headers of the API reference (relative to include/quill).
set(QUILL_DOCS_HEADERS
  context/all.hpp
  context/fcontext.hpp
  context/stack_context.hpp
  context/stack_traits.hpp
  program_monitor/prg_exec_monitor.hpp
)
