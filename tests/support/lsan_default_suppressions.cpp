// LeakSanitizer's built-in suppressions for a test program. The GNU runtime's class_addMethod copies the
// method name with objc_malloc and then keeps the registered selector instead, never freeing the copy: a
// few bytes per method, lost inside libobjc whatever the caller does. libobjc has no frame pointers, so
// the leak's stack ends at objc_malloc; objects are made with objc_calloc and stay checked.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:objc_malloc\n";
}
