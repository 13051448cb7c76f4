// platform/entry.cpp -- the process entry point: main hands over to the program's WinMain
#include "win32.h"

#include <string>

// Called by the C runtime. Passes WinMain what Windows would: the module handle, no previous
// instance, the command line after the program's name, and SW_SHOWDEFAULT.
int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    static char moduleMarker;  // stands for the module handle: any stable non-null value
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&moduleMarker);
    return WinMain(instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
