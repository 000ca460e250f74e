// LeakSanitizer's built-in suppressions for this program. The GNU runtime's class_addMethod copies the
// method name with objc_malloc and then replaces the copy with the registered selector without freeing
// it: a few bytes for each method these tests add, lost inside libobjc. libobjc has no frame pointers,
// so the leak's stack ends at objc_malloc; objects are made with objc_calloc and stay checked.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:objc_malloc\n";
}
