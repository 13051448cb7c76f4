// canvas/canvas.cpp -- (to be written)
