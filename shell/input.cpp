// shell/input.cpp -- (to be written)
