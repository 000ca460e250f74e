// LeakSanitizer's built-in suppressions for this test program: the same libobjc leak, for the same
// reason, as libobjc_leaks.supp gives the processes the bundle tests start.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:objc_malloc\n";
}
