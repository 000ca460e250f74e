// Started by the main-bundle tests from another directory, through a symlink, under an odd argv[0]:
// prints +mainBundle's path, then whether a second +mainBundle answers the same object.
#include "messaging.h"

#include <cstdio>

using foundation_test::classNamed;
using foundation_test::send;

int main()
{
    foundation_test::PoolScope pool;
    id first = send(classNamed("NSBundle"), "mainBundle");
    id second = send(classNamed("NSBundle"), "mainBundle");
    if (first == nil) {
        std::puts("no main bundle");
        return 1;
    }
    std::printf("%s\n%s\n", foundation_test::text(send(first, "bundlePath")).c_str(),
                first == second ? "one object" : "two objects");
    return 0;
}
