// A small program run under the program execution monitor. It averages the
// readings of the sensors named on its command line; an unknown sensor name
// makes the lookup return a null pointer that the averaging forgets to check,
// and "--strict" turns a reading out of range into an exception. Either way
// the monitor catches the failure, prints one line about it and ends the
// program with 200, instead of a crash or an unexplained exit.
#include <quill/program_monitor/prg_exec_monitor.hpp>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct sensor {
    char const* name;
    double readings[3];
};

sensor const sensors[] = {
    {"boiler", {71.5, 72.0, 72.5}},
    {"intake", {12.0, 11.5, 13.0}},
    {"exhaust", {188.0, 190.0, 350.0}},
};

sensor const* find_sensor(char const* name) {
    for (sensor const& s : sensors)
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

// The bug: no check for an unknown sensor. (Built without the undefined
// behaviour sanitizer's check, so that the processor raises the fault the
// example is about in every build.)
__attribute__((no_sanitize("undefined"), noinline)) double average(sensor const* s) {
    double const* r = s->readings;
    return (r[0] + r[1] + r[2]) / 3;
}

void check_range(sensor const& s) {
    for (double r : s.readings)
        if (r > 300)
            throw std::out_of_range(std::string(s.name) + " reads " + std::to_string(int(r)));
}

// [cpp_main]
// The program's real main: what main() would be without the monitor.
int cpp_main(int argc, char** argv) {
    static char const* const demo[] = {"report", "boiler", "outlet"};
    if (argc < 2) { // no sensors named: report two, one of them unknown
        argc = 3;
        argv = const_cast<char**>(demo);
    }
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
            continue;
        }
        if (argv[i][0] == '-') {
            std::printf("unknown option %s\n", argv[i]);
            return 2;
        }
        sensor const* s = find_sensor(argv[i]);
        if (strict && s)
            check_range(*s);
        std::printf("%-8s %6.1f\n", argv[i], average(s));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return quill::prg_exec_monitor_main(&cpp_main, argc, argv);
}
// [cpp_main]
