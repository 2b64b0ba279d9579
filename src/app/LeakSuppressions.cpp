// Under the sanitizers only: the system libraries below the window keep a few allocations until the process
// ends. LeakSanitizer is told to let those of D-Bus (which SDL opens) and fontconfig's caches pass; every
// leak of our own code is still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace {

// Mesa's software driver is unloaded when the last window closes, which orphans its own leftovers and hides
// whose they were. Held loaded, they stay reachable from the driver and no leak is reported.
[[maybe_unused]] const bool kDriverHeld = [] {
  return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

}  // namespace
#endif
