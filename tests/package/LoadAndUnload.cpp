// Does what a form designer does with the library named on the command line: loads it, has it
// register its components, and unloads it, twice. LeakSanitizer finds what unloading left behind.

#include <dlfcn.h>

#include <cstdio>

namespace {

int Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: load-and-unload LIBRARY");
    // It comes with libsoxr, and never frees the few bytes that it takes on being loaded.
    dlopen("libgomp.so.1", RTLD_NOW);
    for (int round = 0; round < 2; ++round) {
        void* library = dlopen(argv[1], RTLD_NOW);
        if (!library) return Fail(dlerror());
        void* registerPackage = dlsym(library, "_ZN6marvix15RegisterPackageEv");
        if (!registerPackage) return Fail(dlerror());
        reinterpret_cast<void (*)()>(registerPackage)();
        dlclose(library);
        if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD)) return Fail("The library stayed in memory");
    }
}
