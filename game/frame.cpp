// game/frame.cpp -- (to be written)
