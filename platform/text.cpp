// platform/text.cpp -- (to be written)
