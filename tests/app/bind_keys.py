"""Puts each character of a text that no key of the X server types on a spare key of its own, for
xdotool to type the text with the keymap as it stands.

Left to itself, xdotool types such a character by binding it to a spare key just before the key
press and taking the binding back a moment after; a program that reads the keymap later than that
(on a loaded machine) gets no character, or the next one bound there. Bound for the whole run, the
keymap no longer changes while the program reads it.

main(TEXT) binds them on the X server DISPLAY names.
"""
import ctypes
import sys

NO_SYMBOL = 0


def keysym(character):
    """X's keysym for a character: Latin-1 as it is, the rest in the keysyms' Unicode range."""
    code = ord(character)
    return code if code < 0x100 else 0x1000000 + code


def main(text):
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('bind_keys.py: no X server to open')
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per_key = ctypes.c_int()
    mapping = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per_key))
    keys = [[mapping[k * per_key.value + level] for level in range(per_key.value)] for k in range(count)]
    x11.XFree(mapping)

    typed = {sym for key in keys for sym in key}
    missing = [s for s in dict.fromkeys(keysym(c) for c in text) if s not in typed]
    spare = [low.value + k for k, key in enumerate(keys) if all(sym == NO_SYMBOL for sym in key)]
    if len(spare) < len(missing):
        sys.exit(f'bind_keys.py: {len(missing)} characters to bind, {len(spare)} spare keys')
    for code, sym in zip(spare, missing):
        x11.XChangeKeyboardMapping(display, code, 1, (ctypes.c_ulong * 1)(sym), 1)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
