// Everything of the context library.
#ifndef QUILL_CONTEXT_HPP
#define QUILL_CONTEXT_HPP

#include <quill/context/fcontext.hpp>
#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>

#endif
