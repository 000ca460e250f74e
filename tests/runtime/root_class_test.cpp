// The root class NSObject: creation, -dealloc order and count, the retain count, identity and
// introspection, and immortal class objects.
#include "runtime_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace runtime_test;
using testing::ElementsAre;

namespace {

// Base : NSObject and Derived : Base, each -dealloc logging its class before handing on to its super.
class DeallocChainTest : public testing::Test {
protected:
    // Shared by both -dealloc methods and emptied in SetUp, so each test sees only its own
    // entries.
    static std::vector<std::string> &log()
    {
        static std::vector<std::string> entries;
        return entries;
    }
    static Class base()
    {
        // Built once on first call and reused by every later test, since the static keeps the
        // registered class.
        static Class cls = [] {
            Class made = allocateUniqueClass("DeallocBase");
            addMethod(made, "dealloc", +[](id self, SEL) {
                log().push_back("Base");
                // base() is already initialized by the time an instance can dealloc, so this reads
                // the stored class and hands on to NSObject.
                deallocAsSuperclass(self, base());
            }, "v@:");
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }
    static Class derived()
    {
        static Class cls = [] {
            // Derived's superclass is Base, so its -dealloc chain runs Derived, then Base, then
            // NSObject.
            Class made = allocateUniqueClass("DeallocDerived", base());
            addMethod(made, "dealloc", +[](id self, SEL) {
                log().push_back("Derived");
                deallocAsSuperclass(self, derived());
            }, "v@:");
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }
    void SetUp() override { log().clear(); }
};

TEST_F(DeallocChainTest, LastReleaseDeallocsOnceSubclassFirst)
{
    id object = send<id>(asId(derived()), "new");
    objc_retain(object);
    objc_release(object);
    // Count went 1 → 2 → 1, so the object must still be alive.
    EXPECT_TRUE(log().empty()) << "a release that leaves a reference must not dealloc";

    objc_release(object);
    // Subclass first, each class exactly once.
    EXPECT_THAT(log(), ElementsAre("Derived", "Base"));
}

TEST_F(DeallocChainTest, ReleaseMessageAndEntryPointDeallocAlike)
{
    // Two fresh objects, one freed by the -release message and one by objc_release; both must log
    // the same chain.
    send<void>(send<id>(asId(derived()), "new"), "release");
    objc_release(send<id>(asId(derived()), "new"));
    EXPECT_THAT(log(), ElementsAre("Derived", "Base", "Derived", "Base"));
}

// A -dealloc may hand self to code that retains and releases it; that must not start a second -dealloc.
TEST(RootClassDealloc, BalancedRetainAndReleaseOfSelfDuringDeallocDeallocsOnce)
{
    DeallocProbe probe;
    id object = newProbedObject(probe);
    // Runs inside -dealloc and takes the count up and back down; a second dealloc would make the
    // count read 2.
    probe.duringDealloc = [object] {
        objc_retain(object);
        objc_release(object);
    };
    objc_release(object);
    EXPECT_EQ(probe.deallocs.load(), 1);
}

// A subclass with instance variables of its own, and an -init that marks the object.
class CreationTest : public testing::Test {
protected:
    static Class withIvars()
    {
        static Class cls = [] {
            Class made = allocateUniqueClass("WithIvars");
            // Alignment is given as log2, so 3 means 8 bytes; the payload is 8 × 8 = 64 bytes.
            class_addIvar(made, "_payload", sizeof(long) * 8, 3, "[8q]");
            class_addIvar(made, "_initialized", sizeof(long), 3, "q");
            addMethod(made, "init", +[](id self, SEL) {
                *ivarOf(self, "_initialized") = 1;
                return self;
            }, "@@:");
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }
    // Finds the ivar through the object's actual class and reads it as a long at object address
    // plus offset.
    static long *ivarOf(id object, const char *name)
    {
        const Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
        return reinterpret_cast<long *>(reinterpret_cast<char *>(object) + ivar_getOffset(ivar));
    }
};

TEST_F(CreationTest, AllocAnswersAZeroFilledInstanceWithOneReference)
{
    // Sends +alloc alone, without -init, so _initialized must still read zero.
    id object = send<id>(asId(withIvars()), "alloc");
    ASSERT_NE(object, nil);
    EXPECT_EQ(object_getClass(object), withIvars());
    EXPECT_EQ(retainCountOf(object), 1u);
    long *payload = ivarOf(object, "_payload");
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(payload[index], 0) << "payload word " << index;
    EXPECT_EQ(*ivarOf(object, "_initialized"), 0) << "+alloc must not initialize";
    payload[7] = -1; // the last word of the instance is the object's to write
    objc_release(object);
}

TEST_F(CreationTest, InitAnswersTheReceiver)
{
    id object = send<id>(asId(rootClass()), "alloc");
    EXPECT_EQ(send<id>(object, "init"), object);
    EXPECT_EQ(retainCountOf(object), 1u);
    objc_release(object);
}

TEST_F(CreationTest, NewAllocatesAndSendsInit)
{
    id object = send<id>(asId(withIvars()), "new");
    ASSERT_NE(object, nil);
    EXPECT_EQ(object_getClass(object), withIvars());
    EXPECT_EQ(*ivarOf(object, "_initialized"), 1);
    EXPECT_EQ(retainCountOf(object), 1u);
    objc_release(object);
}

TEST(RootClassRetainCount, FollowsRetainsAndReleases)
{
    // +new starts at 1; the retain message and objc_retain then take it to 3, and the two releases
    // bring it back.
    id object = send<id>(asId(rootClass()), "new");
    EXPECT_EQ(retainCountOf(object), 1u);
    send<id>(object, "retain");
    objc_retain(object);
    EXPECT_EQ(retainCountOf(object), 3u);
    send<void>(object, "release");
    EXPECT_EQ(retainCountOf(object), 2u);
    objc_release(object);
    EXPECT_EQ(retainCountOf(object), 1u);
    objc_release(object);
}

TEST(RootClassIdentity, ClassAnswersTheClassOnBothSides)
{
    Class sub = allocateUniqueClass("Identity");
    objc_registerClassPair(sub);
    id object = send<id>(asId(sub), "new");

    EXPECT_EQ(send<Class>(object, "class"), sub);
    EXPECT_EQ(send<Class>(asId(sub), "class"), sub) << "+class answers the class itself, not its metaclass";
    EXPECT_EQ(send<Class>(asId(rootClass()), "class"), rootClass());
    objc_release(object);
}

TEST(RootClassIdentity, IsEqualIsIdentity)
{
    id object = send<id>(asId(rootClass()), "new");
    id other = send<id>(asId(rootClass()), "new");
    struct Row {
        id receiver, argument;
        bool equal;
    };
    for (const Row &row : {Row{object, object, true}, Row{object, other, false}, Row{object, nil, false},
                           Row{asId(rootClass()), asId(rootClass()), true}}) {
        // Compared with NO rather than YES, so any nonzero BOOL counts as equal.
        const bool equal = send<BOOL, id>(row.receiver, "isEqual:", row.argument) != NO;
        EXPECT_EQ(equal, row.equal)
            << row.receiver << " isEqual: " << row.argument;
    }
    objc_release(object);
    objc_release(other);
}

TEST(RootClassIntrospection, RespondsToSelectorKnowsEachSide)
{
    Class cls = allocateUniqueClass("Responder");
    addMethod(cls, "instanceOnly", +[](id, SEL) {}, "v@:");
    // Added to the metaclass, so only the class object answers it.
    addMethod(metaclassOf(cls), "classOnly", +[](id, SEL) {}, "v@:");
    objc_registerClassPair(cls);
    // Made without +alloc; the single objc_release at the end disposes of it.
    id object = class_createInstance(cls, 0);
    struct Row {
        id receiver;
        const char *selector;
        bool responds;
    };
    // retain and alloc are inherited from NSObject, one per side; each side must not see the
    // other's methods.
    const Row rows[] = {
        {object, "instanceOnly", true}, {object, "retain", true},    {object, "classOnly", false},
        {object, "noSuchThing", false}, {asId(cls), "classOnly", true}, {asId(cls), "alloc", true},
        {asId(cls), "instanceOnly", false}, {asId(cls), "noSuchThing", false},
    };
    for (const Row &row : rows) {
        const bool responds = send<BOOL, SEL>(row.receiver, "respondsToSelector:", sel_registerName(row.selector));
        EXPECT_EQ(responds, row.responds)
            << (row.receiver == object ? "instance" : "class") << " " << row.selector;
    }
    // A null selector must answer NO rather than fail the lookup.
    const SEL noSelector = nullptr;
    EXPECT_FALSE((send<BOOL, SEL>(object, "respondsToSelector:", noSelector)));
    objc_release(object);
}

// Class objects are immortal: nothing done to their count through messages, entry points or a pool
// changes it, and they keep working.
TEST(ClassObjects, AreImmortal)
{
    Class sub = allocateUniqueClass("Immortal");
    objc_registerClassPair(sub);
    for (Class cls : {rootClass(), sub}) {
        SCOPED_TRACE(class_getName(cls));
        id classObject = asId(cls);
        const std::uintptr_t before = retainCountOf(classObject);
        EXPECT_EQ(objc_retain(classObject), classObject);
        EXPECT_EQ(send<id>(classObject, "retain"), classObject);
        // A hundred releases through each path would drop any ordinary count below zero many times
        // over.
        for (int count = 0; count < 100; ++count) {
            objc_release(classObject);
            send<void>(classObject, "release");
        }
        {
            // The pool's pop sends release for both autoreleases, which must not change the count
            // either.
            PoolScope pool;
            EXPECT_EQ(objc_autorelease(classObject), classObject);
            EXPECT_EQ(send<id>(classObject, "autorelease"), classObject);
        }
        EXPECT_EQ(retainCountOf(classObject), before);
        // The class must still create instances of its own after all of this.
        id instance = send<id>(classObject, "new");
        ASSERT_NE(instance, nil);
        EXPECT_EQ(object_getClass(instance), cls);
        objc_release(instance);
    }
}

} // namespace
