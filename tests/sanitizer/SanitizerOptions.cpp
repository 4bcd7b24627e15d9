// Run-time options of the sanitizers in a checking build (OSTRABEL_SANITIZE):
// the test program carries them itself, so a test run by ctest and one run
// by hand (bin/ostrabel_tests --gtest_filter=...) check alike. ASAN_OPTIONS,
// LSAN_OPTIONS and UBSAN_OPTIONS in the environment still override them.

extern "C" {

// AddressSanitizer: beyond its defaults, a local used after its function
// returned, and a global read by another one's initialiser before it was
// initialised itself. Leak checking stays on.
const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

// LeakSanitizer: no list of the suppressions used after each run.
const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Leaks that are not ours. GTK and wx measure and draw text through Pango,
// which never frees some of the font patterns that fontconfig makes for it
// (FcFontSetList, FcFontRenderPrepare). Fontconfig calls none of our code,
// so no allocation of ours has it on the stack; and the stack of a leak ends
// in fontconfig's own unnamed functions (the system libraries keep no frame
// pointers), so its module is the narrowest name that matches. Everything
// else is checked.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// UndefinedBehaviorSanitizer: every report with the call stack that led to
// it (the build makes each report end the run).
const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

} // extern "C"
