#!/usr/bin/env python3
"""Draws the start-up picture, assets/splash/Korvelin.png: two small tables
whose rows meet in a third, and the program's name. Needs Pillow and the
Liberation fonts (Debian: python3-pil, fonts-liberation).

    assets/tools/make-splash.py [OUT.png]
"""
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 480, 270
BOLD = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
REGULAR = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def table(draw, x, y, rows, cols, cell, fill, head):
    for r in range(rows):
        for c in range(cols):
            box = (x + c * cell[0], y + r * cell[1], x + (c + 1) * cell[0], y + (r + 1) * cell[1])
            draw.rectangle(box, fill=head if r == 0 else fill, outline=(255, 255, 255), width=2)


def main(out):
    image = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(image)
    # A calm vertical gradient, dark blue to teal.
    for y in range(H):
        t = y / (H - 1)
        draw.line([(0, y), (W, y)], fill=(int(18 + 10 * t), int(52 + 70 * t), int(96 + 40 * t)))
    table(draw, 40, 40, 4, 2, (36, 22), (222, 236, 248), (120, 170, 220))
    table(draw, 40, 150, 4, 2, (36, 22), (236, 246, 228), (130, 190, 120))
    for y0, y1 in ((84, 118), (194, 140)):
        draw.line([(124, y0), (176, y1)], fill=(255, 255, 255), width=3)
    table(draw, 180, 84, 5, 4, (36, 22), (248, 248, 248), (200, 200, 200))
    draw.text((336, 96), "Korvelin", font=ImageFont.truetype(BOLD, 30), fill=(255, 255, 255))
    draw.text((336, 136), "joins tables\nfrom HTML files", font=ImageFont.truetype(REGULAR, 15),
              fill=(220, 235, 245), spacing=4)
    image.save(out, optimize=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/splash/Korvelin.png")
