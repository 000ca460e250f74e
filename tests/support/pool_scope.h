// An autorelease pool for one scope, popped however the scope ends (a failing assertion included), so
// answers given at +0 stay valid until then and no test leaves a pool open for the next.
#pragma once

#include <objc/objc-arc.h>

namespace test_support {

class PoolScope {
public:
    PoolScope() : token_(objc_autoreleasePoolPush()) {}
    ~PoolScope() { objc_autoreleasePoolPop(token_); }
    PoolScope(const PoolScope &) = delete;
    PoolScope &operator=(const PoolScope &) = delete;

private:
    void *token_;
};

} // namespace test_support
