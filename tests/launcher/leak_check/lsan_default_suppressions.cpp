// LeakSanitizer's built-in suppressions for the in-process launcher tests: the same libobjc leak, for
// the same reason, as libobjc_leaks.supp gives the bundles the whole-process tests start.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:objc_malloc\n";
}
