// A plain program that reports its own argument count and vector, to show what the kernel (or the
// emulator) gives a program started in a given way; the launcher must hand the engine the same.
#include "argument_report.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    launcher_test::printArgumentReport(stdout, argc, argv);
    return 0;
}
