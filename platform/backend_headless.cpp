// platform/backend_headless.cpp -- the headless window backend for tests (to be written)
