// platform/ports/linux/options.cpp -- the command line, the --help text and the choice of the window scale

#include "platform/ports/linux/options.h"

#include <cstdlib>
#include <cstring>

// The build passes the picture files as the game's stage table names them.
#ifndef NUBIRATEO_PICTURE_RANGE
#error "the build defines NUBIRATEO_PICTURE_RANGE and NUBIRATEO_PICTURE_COUNT (cmake/stage_table.cmake)"
#endif

namespace {

// Has to stay above 0: ScaleValue returns 0 for a refused text and StartOptions holds 0 for no
// request, so 0 can't also be a factor.
constexpr int MIN_SCALE = 1;
constexpr int MAX_SCALE = 4;
constexpr int BASE_DPI = 96;  // the desktop's dpi at a factor of 1

// 0 until SetRequestedScale is called; ChooseScale then falls through to the desktop's factor.
int requestedScale = 0;

// A whole number from MIN_SCALE to MAX_SCALE written in decimal digits only, or 0.
int ScaleValue(const char* text) {
    // Two characters at most keep the sum below 100, so it cannot overflow; "04" still reads as 4,
    // while "004" is refused.
    if (text == nullptr || text[0] == 0 || std::strlen(text) > 2) return 0;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
    }
    return value >= MIN_SCALE && value <= MAX_SCALE ? value : 0;
}

platform::StartOptions Error(std::string message) {
    platform::StartOptions result;
    result.action = platform::StartOptions::Action::Error;
    // The scale stays at its default of 0, even if an earlier --scale was read.
    result.error = std::move(message);
    return result;
}

// Shown in messages as it was given, but never more than a short line of it.
std::string Quoted(const char* text) {
    // strnlen looks at 40 bytes at most, so a long argument is cut there.
    std::string shown(text, strnlen(text, 40));
    for (char& c : shown) {
        // A newline turns into '?', which keeps the message on one line. Without the cast, bytes
        // from 0x80 up would be negative where char is signed, and UTF-8 text would turn into
        // question marks.
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return "'" + shown + "'";
}

}  // namespace

// The limits 1 to 4 and the 192 dpi are written out here and in the messages below, so a change to
// MIN_SCALE, MAX_SCALE or BASE_DPI has to be repeated there. The two macros must be string
// literals to join the text around them.
const char* const platform::USAGE_TEXT =
    "nubirateo - a spot-the-difference game in Japanese: find where three pictures differ\n"
    "\n"
    "Usage: nubirateo [--scale N]\n"
    "\n"
    "Options:\n"
    "  --scale N   show the window N times as large, N from 1 to 4: each pixel of the\n"
    "              game becomes an N x N block, and the game plays as at 640 x 480\n"
    "  --help      print this help and exit\n"
    "\n"
    "Environment:\n"
    "  NUBIRATEO_SCALE=N   the factor as with --scale N; the option wins over it\n"
    "  Without either, the factor comes from the desktop: GDK_SCALE, or else Xft.dpi\n"
    "  (192 dpi or more gives 2), never larger than fits the screen.\n"
    "\n"
    "Files:\n"
    "  " NUBIRATEO_PICTURE_RANGE "   the " NUBIRATEO_PICTURE_COUNT " pictures, read from the current directory\n"
    "                        (the installed launcher starts the game in their folder)\n"
    "\n"
    "Exit status:\n"
    "  0  the game was closed (Escape, the close box) or played to its end\n"
    "  1  the game cannot start (no display, the window cannot be created)\n"
    "  2  a bad option or value\n";

platform::StartOptions platform::ParseStartOptions(int argc, const char* const* argv, const char* scaleVariable) {
    StartOptions result;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            result.action = StartOptions::Action::Help;
            return result;
        }
        if (std::strcmp(arg, "--scale") == 0) {
            if (i + 1 >= argc) return Error("--scale needs a value, a whole number from 1 to 4");
            // Steps over the value, so the loop does not take it for an argument of its own. With
            // --scale given twice, the later value stands.
            const char* value = argv[++i];
            result.scale = ScaleValue(value);
            if (result.scale == 0) return Error("--scale " + Quoted(value) + ": expected a whole number from 1 to 4");
            continue;
        }
        return Error("unknown argument " + Quoted(arg) + " (try --help)");
    }
    // The variable counts only where no option says otherwise, but a bad one is never ignored.
    if (result.scale == 0 && scaleVariable != nullptr && scaleVariable[0] != 0) {
        result.scale = ScaleValue(scaleVariable);
        if (result.scale == 0) {
            return Error("NUBIRATEO_SCALE is " + Quoted(scaleVariable) + ", expected a whole number from 1 to 4");
        }
    }
    return result;
}

int platform::DesktopScale(const char* gdkScale, const char* xftDpi) {
    if (gdkScale != nullptr && gdkScale[0] != 0) {
        char* end = nullptr;
        long value = std::strtol(gdkScale, &end, 10);
        // Text after the number, as in "2.5", or a value below 1 leaves the choice to Xft.dpi. The
        // limit is applied while the value is still a long, so a huge number gives 4.
        if (*end == 0 && value >= MIN_SCALE) return value > MAX_SCALE ? MAX_SCALE : static_cast<int>(value);
    }
    if (xftDpi != nullptr && xftDpi[0] != 0) {
        char* end = nullptr;
        double dpi = std::strtod(xftDpi, &end);
        if (end != xftDpi && dpi >= BASE_DPI) {
            // The cast drops the fraction: 144 / 96 = 1.5 gives 1, 192 gives 2, and 480 gives 5,
            // lowered to 4.
            int factor = static_cast<int>(dpi / BASE_DPI);
            return factor > MAX_SCALE ? MAX_SCALE : factor;
        }
    }
    return MIN_SCALE;
}

int platform::ChooseScale(int requested, int desktopScale, int usableWidth, int usableHeight, int clientWidth,
                          int clientHeight) {
    // An explicit request is not measured against the screen, so the window may be larger than it.
    if (requested >= MIN_SCALE && requested <= MAX_SCALE) return requested;
    int scale = desktopScale < MIN_SCALE ? MIN_SCALE : desktopScale > MAX_SCALE ? MAX_SCALE : desktopScale;
    if (usableWidth <= 0 || usableHeight <= 0) return scale;
    while (scale > MIN_SCALE && (clientWidth * scale > usableWidth || clientHeight * scale > usableHeight)) --scale;
    // For a 640 x 480 client on a usable 1920 x 1040, a factor of 3 needs 1440 rows and drops to
    // 2, which needs 960. The result is MIN_SCALE even where that does not fit either.
    return scale;
}

// Stored unchecked; ChooseScale treats a value outside 1 to 4 as no request.
void platform::SetRequestedScale(int scale) { requestedScale = scale; }
int platform::RequestedScale() { return requestedScale; }
