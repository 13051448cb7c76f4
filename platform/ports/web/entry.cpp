// platform/ports/web/entry.cpp -- the page's entry point: main hands over to WinMain, then tells the page
#include "platform/win32.h"

#include <emscripten.h>

namespace {

// The page shows that the game has ended and sets window.gameExitCode.
EM_JS(void, JsGameEnded, (int code), {
    if (Module['onGameEnded']) Module['onGameEnded'](code);
});

}  // namespace

// Called by the runtime once the page's files are in. Passes WinMain what Windows would: the
// module handle, no previous instance, an empty command line and SW_SHOWDEFAULT.
int main() {
    static char moduleMarker;  // stands for the module handle: any stable non-null value
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&moduleMarker);
    static char commandLine[] = "";
    int code = WinMain(instance, nullptr, commandLine, SW_SHOWDEFAULT);
    JsGameEnded(code);
    return code;
}
