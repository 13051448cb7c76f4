# tests/windows/ppm.py -- reads the binary PPM pictures that the probes write
def read_ppm(path):
    """(width, height, RGB bytes) of a P6 picture with 8-bit channels; ValueError otherwise."""
    with open(path, "rb") as f:
        data = f.read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    if magic != b"P6" or depth != b"255" or len(pixels) != width * height * 3:
        raise ValueError(f"{path}: not a {width} x {height} P6 picture")
    return width, height, pixels
