// platform/messages.cpp -- (to be written)
