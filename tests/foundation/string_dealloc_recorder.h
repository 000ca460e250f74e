// Sees NSString objects being freed. NSString has no -dealloc of its own (NSObject's frees it), so one is
// added that notes the object first and then frees it as NSObject does; constant strings keep their own.
#pragma once

#include <objc/objc.h>

#include <cstddef>

namespace foundation_test {

class StringDeallocRecorder {
public:
    StringDeallocRecorder(); // starts a fresh record
    ~StringDeallocRecorder();
    StringDeallocRecorder(const StringDeallocRecorder &) = delete;
    StringDeallocRecorder &operator=(const StringDeallocRecorder &) = delete;

    // How many times the object at this address was freed while recording.
    std::size_t deallocations(id object) const;
};

} // namespace foundation_test
