# The public headers of the API reference (relative to include/quill): those
# whose every public entity is documented. The rest are to follow.
set(QUILL_DOCS_HEADERS
  context/all.hpp
  context/fcontext.hpp
  context/stack_context.hpp
  context/stack_traits.hpp
  function.hpp
  linked_version.hpp
  program_monitor/prg_exec_monitor.hpp
  utils/basic_cstring.hpp
  version.hpp
)
