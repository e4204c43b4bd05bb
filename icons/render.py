#!/usr/bin/python3
# Renders quillpad.svg into the PNG sizes the desktop and the tray use.
# Needs Debian's python3-gi and librsvg (the GdkPixbuf SVG loader).
# Run again after changing the SVG; the PNGs are kept in the repository.
import pathlib

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
SIZES = (32, 48, 128, 256)

for size in SIZES:
    picture = GdkPixbuf.Pixbuf.new_from_file_at_size(str(HERE / "quillpad.svg"), size, size)
    picture.savev(str(HERE / f"quillpad-{size}.png"), "png", [], [])
