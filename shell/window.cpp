// shell/window.cpp -- (to be written)
