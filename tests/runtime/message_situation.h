// The situations a message can arrive in. The first message to a class makes the GNU runtime build its
// dispatch table and send +initialize during the lookup, a far longer path through the trampoline than a
// later message takes; tests of argument passing run in each.
#pragma once

#include <objc/runtime.h>

#include <gtest/gtest.h>

#include <string>

namespace runtime_test {

enum class Situation { FirstMessageToClass, FirstMessageToInstance, LaterMessage };

inline const Situation allSituations[] = {Situation::FirstMessageToClass, Situation::FirstMessageToInstance,
                                          Situation::LaterMessage};

std::string situationName(const testing::TestParamInfo<Situation> &info);

// A receiver of a class that has not yet received any message, with the methods added to both sides so
// that the class object and its instances answer alike. Releases its instance when done.
class SituatedReceiver {
public:
    // The class must have its methods on both sides already and not be registered yet.
    SituatedReceiver(Situation situation, Class unregisteredClass);
    ~SituatedReceiver();
    SituatedReceiver(const SituatedReceiver &) = delete;
    SituatedReceiver &operator=(const SituatedReceiver &) = delete;

    id get() const { return receiver_; }

private:
    id receiver_;
    id instance_ = nil;
};

// Adds a method to the instance side and the class side of an unregistered class.
template <typename Function>
void addToBothSides(Class cls, const char *selector, Function function, const char *types)
{
    const IMP imp = reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
    class_addMethod(cls, sel_registerName(selector), imp, types);
    class_addMethod(object_getClass(reinterpret_cast<id>(cls)), sel_registerName(selector), imp, types);
}

} // namespace runtime_test
