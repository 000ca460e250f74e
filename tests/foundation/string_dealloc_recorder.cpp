/*
 * Counts the frees of NSString objects by adding a -dealloc to NSString, once per process, that
 * notes the object's address while recording is on and then calls the superclass's -dealloc.
 * Constructing a recorder clears the record and turns recording on, destroying one turns it off
 * and clears it, and deallocations counts the noted addresses that match. One mutex guards the
 * flag and the list, since objects can be freed on any thread.
 */
#include "string_dealloc_recorder.h"

#include <objc/runtime.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace foundation_test {
namespace {

std::mutex recordLock;
bool recording = false;
std::vector<const void *> freed;
IMP inheritedDealloc = nullptr;

void recordingDealloc(id self, SEL selector)
{
    {
        std::lock_guard lock(recordLock);
        if (recording)
            freed.push_back(self);
    }
    // Chains to the implementation captured at install time, so the object is still freed after it
    // is noted.
    reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(inheritedDealloc))(self, selector);
}

void installOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        SEL dealloc = sel_registerName("dealloc");
        Class string = objc_getClass("NSString");
        // Taken from the superclass before class_addMethod runs, so it is the inherited
        // implementation and not the one being added.
        inheritedDealloc = class_getMethodImplementation(class_getSuperclass(string), dealloc);
        if (!class_addMethod(string, dealloc, reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(recordingDealloc)),
                             "v@:"))
            std::abort(); // NSString grew a -dealloc of its own: this recorder must chain to it instead
    });
}

} // namespace

StringDeallocRecorder::StringDeallocRecorder()
{
    installOnce();
    std::lock_guard lock(recordLock);
    freed.clear();
    recording = true;
}

StringDeallocRecorder::~StringDeallocRecorder()
{
    std::lock_guard lock(recordLock);
    recording = false;
    freed.clear();
}

std::size_t StringDeallocRecorder::deallocations(id object) const
{
    std::lock_guard lock(recordLock);
    return static_cast<std::size_t>(std::count(freed.begin(), freed.end(), static_cast<const void *>(object)));
}

} // namespace foundation_test
