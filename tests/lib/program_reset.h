// tests/lib/program_reset.h -- puts the program back to its state before the first frame
//
// Shared by the game's tests and the benchmarks, so that each run starts from the same state the
// window's creation leaves: fresh game state, no input, and only the back buffer created.
#pragma once

// Game state, input (samples, latched presses, pointer, wheel) and the canvas table: every
// canvas released and back at (0, 0) with no blending, then the back buffer created at the client
// size, and selected.
void ResetProgram();
