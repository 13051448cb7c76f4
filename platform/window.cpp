// platform/window.cpp -- (to be written)
