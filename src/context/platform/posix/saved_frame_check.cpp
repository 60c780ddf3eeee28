// Compiles the frame's layout checks into every build of the library.
#include "context/platform/posix/saved_frame.hpp"
