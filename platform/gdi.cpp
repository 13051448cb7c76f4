// platform/gdi.cpp -- (to be written)
