// How an object reads in the log when the test has no name for it: a class by its name, a string by
// its text in quotes, anything else by its class name.
#pragma once

#include <objc/objc.h>

#include <string>

namespace launcher_test {

std::string describe(id object);

// The text of a string object, as -UTF8String answers it.
std::string textOf(id string);

} // namespace launcher_test
