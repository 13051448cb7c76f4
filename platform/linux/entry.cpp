// platform/linux/entry.cpp -- the process entry point: the layer's options, then main hands over to WinMain
#include "platform/linux/options.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Called by the C runtime. Reads the layer's own options first (--help, a bad value: the
// program ends here, before any window), then passes WinMain what Windows would: the module
// handle, no previous instance, the command line after the program's name, and SW_SHOWDEFAULT.
int main(int argc, char** argv) {
    platform::StartOptions options = platform::ParseStartOptions(argc, argv, std::getenv("NUBIRATEO_SCALE"));
    switch (options.action) {
    case platform::StartOptions::Action::Help:
        std::fputs(platform::USAGE_TEXT, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case platform::StartOptions::Action::Error:
        std::fprintf(stderr, "nubirateo: %s\n", options.error.c_str());
        return platform::EXIT_BAD_OPTION;
    case platform::StartOptions::Action::Run:
        break;
    }
    platform::SetRequestedScale(options.scale);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    static char moduleMarker;  // stands for the module handle: any stable non-null value
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&moduleMarker);
    return WinMain(instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
