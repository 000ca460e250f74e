// The runtime layer's concurrent paths, for the tsan build: first messages to classes no thread has
// messaged yet, sent from several threads at once (the GNU runtime builds dispatch tables and runs
// +initialize then), autorelease pools in use on several threads at once, and the first use of one
// bundle from several threads. Each test also checks its results, so it means something without TSan.
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int threadCount = 8;

template <typename Function> IMP asImp(Function function) { return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)); }

id sendForObject(id receiver, const char *selector) { return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(receiver, sel_registerName(selector)); }

// One counter per fresh class, found through the class's name suffix.
constexpr int freshClassCount = 16;
std::atomic<int> initializeCalls[freshClassCount];
std::atomic<int> deallocCalls{0};

int indexOf(id self)
{
    const std::string name = object_getClassName(self);
    return std::stoi(name.substr(name.rfind('_') + 1));
}

void countInitialize(id self, SEL)
{
    // +initialize is also sent up the hierarchy's class side; count only the class's own.
    const std::string name = class_getName(reinterpret_cast<Class>(self));
    if (name.rfind("HostileFresh_", 0) == 0)
        initializeCalls[indexOf(self)].fetch_add(1);
}

long answerIndex(id self, SEL) { return indexOf(self) * 10; }

Class makeFreshClass(int index)
{
    const std::string name = "HostileFresh_" + std::to_string(index);
    Class fresh = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    class_addMethod(object_getClass(reinterpret_cast<id>(fresh)), sel_registerName("initialize"), asImp(countInitialize), "v@:");
    class_addMethod(fresh, sel_registerName("answer"), asImp(answerIndex), "l@:");
    objc_registerClassPair(fresh);
    return fresh;
}

TEST(Concurrency, FirstMessagesToFreshClassesFromManyThreadsAtOnce)
{
    Class classes[freshClassCount];
    for (int index = 0; index < freshClassCount; ++index)
        classes[index] = makeFreshClass(index);

    std::barrier start(threadCount);
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            // Each thread starts at another class, so first messages collide on every class.
            for (int step = 0; step < freshClassCount; ++step) {
                const int index = (thread + step) % freshClassCount;
                id object = sendForObject(reinterpret_cast<id>(classes[index]), "new");
                if (reinterpret_cast<long (*)(id, SEL)>(objc_msgSend)(object, sel_registerName("answer")) != index * 10)
                    wrongAnswers.fetch_add(1);
                objc_release(object);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    for (int index = 0; index < freshClassCount; ++index)
        EXPECT_EQ(initializeCalls[index].load(), 1) << "class " << index;
}

void countDealloc(id self, SEL selector)
{
    deallocCalls.fetch_add(1);
    const IMP rootDealloc = class_getMethodImplementation(objc_getClass("NSObject"), selector);
    reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(rootDealloc))(self, selector);
}

TEST(Concurrency, AutoreleasePoolsOnManyThreadsAtOnceReleaseExactlyTheirOwn)
{
    Class counted = objc_allocateClassPair(objc_getClass("NSObject"), "HostileCountedObject", 0);
    class_addMethod(counted, sel_registerName("dealloc"), asImp(countDealloc), "v@:");
    objc_registerClassPair(counted);

    constexpr int rounds = 200;
    constexpr int objectsPerPool = 20;
    id shared = sendForObject(reinterpret_cast<id>(counted), "new");
    deallocCalls.store(0);

    std::barrier start(threadCount);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                void *outer = objc_autoreleasePoolPush();
                for (int object = 0; object < objectsPerPool; ++object)
                    objc_autorelease(sendForObject(reinterpret_cast<id>(counted), "new"));
                void *inner = objc_autoreleasePoolPush();
                objc_autorelease(objc_retain(shared)); // one object in every thread's pools
                objc_autoreleasePoolPop(inner);
                objc_autorelease(objc_retain(shared));
                objc_autoreleasePoolPop(outer);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(deallocCalls.load(), threadCount * rounds * objectsPerPool);
    EXPECT_EQ(reinterpret_cast<unsigned long (*)(id, SEL)>(objc_msgSend)(shared, sel_registerName("retainCount")), 1u);
    objc_release(shared);
    EXPECT_EQ(deallocCalls.load(), threadCount * rounds * objectsPerPool + 1);
}

TEST(Concurrency, OneBundleFirstUsedFromManyThreadsIsOneObject)
{
    void *pool = objc_autoreleasePoolPush();
    id path = reinterpret_cast<id (*)(id, SEL, const char *)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass("NSString")),
                                                                            sel_registerName("stringWithUTF8String:"), HOSTILE_BUNDLE_DIR);
    objc_retain(path);
    objc_autoreleasePoolPop(pool);

    std::barrier start(threadCount);
    std::vector<id> bundles(threadCount, nil);
    std::vector<Class> principalClasses(threadCount, Nil);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            void *threadPool = objc_autoreleasePoolPush();
            start.arrive_and_wait();
            bundles[thread] = reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass("NSBundle")),
                                                                                 sel_registerName("bundleWithPath:"), path);
            principalClasses[thread] = reinterpret_cast<Class (*)(id, SEL)>(objc_msgSend)(bundles[thread], sel_registerName("principalClass"));
            objc_autoreleasePoolPop(threadPool);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    objc_release(path);

    ASSERT_NE(bundles[0], nil);
    for (int thread = 1; thread < threadCount; ++thread) {
        EXPECT_EQ(bundles[thread], bundles[0]);
        EXPECT_EQ(principalClasses[thread], principalClasses[0]);
    }
    // The engine framework is not part of this process; its bundle loads it once for all the threads.
    EXPECT_EQ(principalClasses[0], objc_getClass("EngineFramework"));
}

} // namespace
