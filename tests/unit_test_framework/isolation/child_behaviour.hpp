// What a child of the isolation tests does, chosen by the parent through the
// environment and done before main; shared names and texts of both sides.
#ifndef QUILL_TESTS_ISOLATION_CHILD_BEHAVIOUR_HPP
#define QUILL_TESTS_ISOLATION_CHILD_BEHAVIOUR_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace isolation_test {

inline constexpr char action_variable[] = "ISOLATION_CHILD_DO";
inline constexpr char channel_variable[] = "ISOLATION_CHANNEL";
// The file a lingering child waits on: it ends once the file is gone.
inline constexpr char hold_variable[] = "ISOLATION_HOLD";

inline constexpr char first_output[] = "first line on stdout\n";
inline constexpr char error_output[] = "a line on stderr\n";
inline constexpr char second_output[] = "second\nand third line on stdout\n";

// `size` bytes that differ from a shifted copy of themselves.
std::string payload(std::size_t size);
// This process's arguments as the C run-time handed them to main.
std::vector<std::string> raw_arguments();

} // namespace isolation_test

#endif
