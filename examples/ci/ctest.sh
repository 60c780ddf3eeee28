# CTest: one CTest test per test case (quill_discover_tests in the project's
# CMakeLists.txt, as in ctest.cmake) and CTest's own JUnit document of them.
# Run from your project's folder; set QUILL_PREFIX to where Quill is installed.
QUILL_PREFIX=${QUILL_PREFIX:-/opt/quill}
cmake -S . -B build -DCMAKE_PREFIX_PATH="$QUILL_PREFIX"
cmake --build build
# The document's path is taken from the build folder: build/junit.xml.
ctest --test-dir build --output-on-failure --output-junit junit.xml
