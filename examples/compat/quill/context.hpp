// Stand-in for the umbrella header until it is on main (removed then).
#include <quill/context/all.hpp>
