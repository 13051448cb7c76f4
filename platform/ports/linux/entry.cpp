// platform/ports/linux/entry.cpp -- the process entry point: the layer's options, then main hands over to WinMain
#include "platform/ports/linux/options.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// A program started with standard input, output or error closed would hand that number to the
// next file it opens: the display connection, say, into which a line meant for standard error
// would then be written. Each of the three that is closed is opened on /dev/null, in order, so
// that every later open gets a number above 2. Standard input only reads, the other two only
// write, as they would from a terminal.
void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // open takes the lowest free number, which is fd; anything else is closed again.
        if (opened >= 0 && opened != fd) close(opened);
    }
}

// A line written to a standard error nobody reads any more (`nubirateo 2>&1 | head -0`) would
// end the program with SIGPIPE; on Windows such a write just fails. Ignored, the write fails
// with EPIPE and the line is lost, and the game plays on.
void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace

// Called by the C runtime. Ignores SIGPIPE, opens standard input, output and error where they
// are closed, reads the layer's own options (--help, a bad value: the program ends here, before
// any window), then passes WinMain what Windows would: the module handle, no previous instance,
// the command line after the program's name, and SW_SHOWDEFAULT.
int main(int argc, char** argv) try {
    IgnoreBrokenPipes();
    OpenClosedStandardDescriptors();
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
} catch (const std::bad_alloc&) {
    // The layer's calls fail rather than throw; this is what is left: the options and the
    // command line, before any window.
    std::fputs("nubirateo: not enough memory to start\n", stderr);
    return 1;
}
