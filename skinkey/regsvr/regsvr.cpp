// regsvr: registers a control library, or with /u removes its registration, by calling
// its DllRegisterServer or DllUnregisterServer entry point.
//
//   regsvr [/u] [/s] LIBRARY
//
// Exit code 0 on success, 3 when the library or the entry point cannot be loaded, 4 when
// the entry point reports a failure, 1 for a wrong command line.

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace
{

using EntryPoint = int (*)();

int usage()
{
    std::fprintf(stderr, "usage: regsvr [/u] [/s] LIBRARY\n"
                         "  /u  unregister the library\n"
                         "  /s  silent: print nothing on success\n");
    return 1;
}

bool isSwitch(const char *arg, char letter)
{
    return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 32) &&
           arg[2] == '\0';
}

// What the self-registration codes mean to the user; the library itself cannot say more.
const char *meaningOf(int result)
{
    switch (static_cast<unsigned>(result)) {
    case 0x80040200u: // SELFREG_E_TYPELIB
    case 0x80040201u: // SELFREG_E_CLASS
        return ": the registration could not be written to the registry file. Check that the "
               "file and its folder can be written and that the disk is not full (the file is "
               "the one VK510_REGISTRY names, by default ~/.local/share/VK510/registry.reg).";
    default:
        return ".";
    }
}

} // namespace

int main(int argc, char **argv)
{
    bool unregister = false;
    bool silent = false;
    const char *library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (isSwitch(argv[i], 'u'))
            unregister = true;
        else if (isSwitch(argv[i], 's'))
            silent = true;
        else if (!library)
            library = argv[i];
        else
            return usage();
    }
    if (!library)
        return usage();

    // A name without a slash would be searched for on the library path, not taken as a file.
    std::string path = library;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library, dlerror());
        return 3;
    }
    const char *name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, name));
    if (!entry) {
        std::fprintf(stderr, "regsvr: %s has no entry point %s\n", library, name);
        dlclose(handle);
        return 3;
    }
    const int result = entry();
    if (result < 0) {
        std::fprintf(stderr, "regsvr: %s in %s failed, return code 0x%08X%s\n", name, library,
                     static_cast<unsigned>(result), meaningOf(result));
    } else if (!silent) {
        std::printf("%s in %s succeeded.\n", name, library);
    }
    dlclose(handle);
    return result < 0 ? 4 : 0;
}
