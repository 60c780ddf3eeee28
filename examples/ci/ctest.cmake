# CTest: in the CMakeLists.txt of a project that uses the installed package,
# one CTest test per test case, named suite/case and labelled with the
# case's labels; cases disabled by default are registered as disabled.
find_package(Quill CONFIG REQUIRED)
add_executable(cart_tests cart_test.cpp)
target_link_libraries(cart_tests PRIVATE Quill::unit_test_framework)
enable_testing()
quill_discover_tests(cart_tests)
# ctest -L money        runs the cases labelled "money"
# ctest -R '^pricing/'  runs one suite
