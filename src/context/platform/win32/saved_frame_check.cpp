// Compiles the frame's layout checks into every build of the library.
#include "context/platform/win32/saved_frame.hpp"
