// platform/ports/linux/options.h -- what the layer reads before WinMain: the command line, the scale variables
//
// Internal to platform/: the entry point parses the command line here, the SDL backend asks for
// the window scale here when it opens a window. The game itself ignores its command line.
#pragma once

#include <string>

namespace platform {

// The --help text: what the game is, its options, variables, files and exit codes. The one
// place they are written down in the program; the manual page says the same.
extern const char* const USAGE_TEXT;

// Exit code for a bad option or value (0 and 1 are the game's own: closed, cannot start).
constexpr int EXIT_BAD_OPTION = 2;

struct StartOptions {
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    int scale = 0;      // 1 to 4 as asked for; 0 when neither the option nor the variable says
    std::string error;  // for Action::Error: one line, without the program's name or a newline
};

// Called by main with its arguments and the value of NUBIRATEO_SCALE (null when unset).
// "--help" wins over everything; "--scale N" over the variable, which is then not looked at;
// an empty variable counts as unset. Any other argument, or a scale that is not a whole
// number from 1 to 4, is an error.
StartOptions ParseStartOptions(int argc, const char* const* argv, const char* scaleVariable);

// The factor a desktop asks for, 1 to 4: GDK_SCALE when it is a positive whole number, else
// Xft.dpi / 96 rounded down (so 192 dpi or more gives 2), else 1. Either may be null.
int DesktopScale(const char* gdkScale, const char* xftDpi);

// Called by the SDL backend when it opens a window. `requested` 1 to 4 is taken as it is; 0
// takes the desktop's factor, lowered until a client area of clientWidth x clientHeight times
// the factor fits the usable screen (unknown when 0). Always at least 1.
int ChooseScale(int requested, int desktopScale, int usableWidth, int usableHeight, int clientWidth,
                int clientHeight);

// Set by the entry point (or a benchmark) before any window opens: 1 to 4, or 0 for the
// desktop's factor. Read by the SDL backend; the headless backend never scales.
void SetRequestedScale(int scale);
int RequestedScale();

}  // namespace platform
