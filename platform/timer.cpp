// platform/timer.cpp -- (to be written)
