// platform/backend_sdl.cpp -- the window backend on SDL2 (to be written)
