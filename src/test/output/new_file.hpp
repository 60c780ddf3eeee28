// Creating a file that does not exist yet, in one step: between the test
// and the creation no other process can create it, so two processes never
// take the same name. Each platform provides it.
#ifndef QUILL_SRC_TEST_OUTPUT_NEW_FILE_HPP
#define QUILL_SRC_TEST_OUTPUT_NEW_FILE_HPP

#include <string>

namespace quill::unit_test::output {

enum class new_file { created, exists, failed };

// Creates `path`, empty, unless something of that name exists.
new_file create_new_file(std::string const& path) noexcept;

} // namespace quill::unit_test::output

#endif
