// The test log library is built with hidden visibility like everything else; what both sides use is
// exported, and so is the exception type, whose type information must be one and the same in the
// framework that throws it and the test that catches it.
#pragma once

#define LAUNCHER_TEST_EXPORT __attribute__((visibility("default")))
