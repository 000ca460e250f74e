// One strong reference, released when its owner goes out of scope, whether normally or because an
// exception passes. releaseNow() drops it early (the owner is empty before the release runs, so a
// release that raises is never repeated on the way out); handOver() gives it away without a release.
#pragma once

#include <objc/objc-arc.h>

#include <utility>

namespace launcher
{

class StrongReference
{
public:
    explicit StrongReference(id object) noexcept : object_(object) {}
    StrongReference(const StrongReference &) = delete;
    StrongReference &operator=(const StrongReference &) = delete;
    ~StrongReference() { objc_release(object_); }

    id get() const noexcept { return object_; }
    void releaseNow() { objc_release(std::exchange(object_, nil)); }
    id handOver() noexcept { return std::exchange(object_, nil); }

private:
    id object_;
};

} // namespace launcher
