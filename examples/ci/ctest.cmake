# CTest: in the CMakeLists.txt of a project that uses the installed package,
# one CTest test per test case, named suite/case and labelled with the
# case's labels; cases disabled by default are registered as disabled.
# (examples/first_module/CMakeLists.txt is such a project.)
find_package(Quill CONFIG REQUIRED)
add_executable(my_tests my_tests.cpp)
target_link_libraries(my_tests PRIVATE Quill::unit_test_framework)
enable_testing()
quill_discover_tests(my_tests)
# ctest --test-dir build -L <label>      runs the cases with that label
# ctest --test-dir build -R '^<suite>/'  runs one suite
