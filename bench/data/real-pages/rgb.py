"""Colour helpers for the preview panel."""
import colorsys


def rgb_to_abc(r, g, b):
    """rgb_to_abc(r, g, b) --> a, b, c"""
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    return round(h * 360), round(l * 100), round(s * 100)


def describe(colour):
    a, b, c = rgb_to_abc(*colour)
    return f"hue {a}, lightness {b}, saturation {c}"


if __name__ == "__main__":
    print(describe((220, 20, 60)))  # crimson
