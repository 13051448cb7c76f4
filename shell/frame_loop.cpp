// shell/frame_loop.cpp -- (to be written)
