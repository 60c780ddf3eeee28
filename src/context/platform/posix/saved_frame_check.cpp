// Compiles the frame's layout checks into every build of the library.
#include "saved_frame.hpp"
