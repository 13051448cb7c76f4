// platform/ports/windows/private_faces.h -- the face the Windows build draws for a face name the game
// asks for: the system's own, or the build's copy in its place
#pragma once

#include <string>

// The game names "ＭＳ 明朝" and "ＭＳ ゴシック", which a Windows installed in another language
// (and Wine as it comes) lacks. A system that has the face, under that name or its English one,
// keeps it; one that has not gets the face the build carries beside the exe (fonts\), made
// available to this process alone, the first time it is asked for. Any other name, or a copy that
// cannot be loaded, is handed on as it is. Decided once per face for the whole run.
std::wstring FaceToDraw(const std::wstring& asked);
