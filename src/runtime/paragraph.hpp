// Help texts are printed as paragraphs of at most 80 columns after a prefix.
#ifndef QUILL_SRC_RUNTIME_PARAGRAPH_HPP
#define QUILL_SRC_RUNTIME_PARAGRAPH_HPP

#include <quill/utils/basic_cstring.hpp>

#include <ostream>

namespace quill::runtime::detail {

// Lines break at the last blank, tab or newline within 80 characters (a word
// longer than that is cut at 80); the last line gets no newline.
void print_paragraph(std::ostream& os, cstring text, cstring line_prefix);

} // namespace quill::runtime::detail

#endif
