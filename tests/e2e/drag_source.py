#!/usr/bin/python3
"""A small window of another program that offers one file to drag (as text/uri-list), for
the end-to-end drag-and-drop check. Usage: drag_source.py <file> <x> <y>"""

import sys
from pathlib import Path

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

uri = Path(sys.argv[1]).resolve().as_uri()
window = Gtk.Window(title="orbelwick-e2e-drag-source")
window.set_default_size(200, 200)
window.move(int(sys.argv[2]), int(sys.argv[3]))
area = Gtk.EventBox()
area.add(Gtk.Label(label="drag me"))
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
area.drag_source_add_uri_targets()
area.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]))
window.add(area)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
