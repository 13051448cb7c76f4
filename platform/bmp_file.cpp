// platform/bmp_file.cpp -- (to be written)
