// OBJC_EXPORT marks the C entry points that the runtime layer gives to the executable and frameworks.
#pragma once
#ifdef __cplusplus
#define OBJC_EXTERN extern "C"
#else
#define OBJC_EXTERN extern
#endif
#define OBJC_EXPORT OBJC_EXTERN __attribute__((visibility("default")))
