#!/usr/bin/python3
"""Makes the "DM Sans Tabular" family from the bundled DM Sans weights.

DM Sans has no tabular-figures feature and Qt 6.4 cannot switch font features on,
so prices and totals use this renamed copy whose ten digits all have the same
advance. Each digit becomes a new composite glyph that places the original outline
centred in the common width; the original glyphs stay untouched, so fractions,
superiors and the other glyphs built from them do not move, and the new glyphs take
part in no kerning pair. The SIL Open Font License allows modified versions under
another family name.

Run once after changing the bundled weights (needs Debian's python3-fonttools):
    /usr/bin/python3 assets/fonts/make_tabular_fonts.py
"""
import os

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

HERE = os.path.dirname(os.path.abspath(__file__))
WEIGHTS = ["Regular", "Medium", "SemiBold", "Bold"]
DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
FAMILY, NEW_FAMILY = "DM Sans", "DM Sans Tabular"
PS_FAMILY, NEW_PS_FAMILY = "DMSans", "DMSansTabular"


def make(weight):
    font = TTFont(os.path.join(HERE, f"DMSans-{weight}.ttf"))
    cmap = font.getBestCmap()
    glyf, hmtx = font["glyf"], font["hmtx"]
    names = [cmap[ord(str(d))] for d in range(10)]
    width = max(hmtx[n][0] for n in names)
    order = font.getGlyphOrder()
    new_names = {}
    for name in names:
        advance, _ = hmtx[name]
        dx = (width - advance) // 2
        component = GlyphComponent()
        component.glyphName = name
        component.x, component.y = dx, 0
        component.flags = 0x4  # ROUND_XY_TO_GRID
        glyph = Glyph()
        glyph.numberOfContours = -1
        glyph.components = [component]
        tabular = name + ".tnum"
        glyf.glyphs[tabular] = glyph
        order.append(tabular)
        new_names[name] = tabular
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for name, tabular in new_names.items():
        glyf[tabular].recalcBounds(glyf)
        hmtx[tabular] = (width, glyf[tabular].xMin)
    if "post" in font and hasattr(font["post"], "extraNames"):
        font["post"].extraNames = []
        font["post"].mapping = {}
    for table in font["cmap"].tables:
        for code, glyph_name in list(table.cmap.items()):
            if glyph_name in new_names:
                table.cmap[code] = new_names[glyph_name]
    for record in font["name"].names:
        text = record.toUnicode()
        if record.nameID in (1, 4, 16, 18, 21) and FAMILY in text:
            record.string = text.replace(FAMILY, NEW_FAMILY)
        elif record.nameID in (3, 6, 20, 25) and PS_FAMILY in text:
            record.string = text.replace(PS_FAMILY, NEW_PS_FAMILY)
    font["maxp"].recalc(font)
    out = os.path.join(HERE, f"DMSansTabular-{weight}.ttf")
    font.save(out)
    print(out, "digit advance", width)


if __name__ == "__main__":
    for w in WEIGHTS:
        make(w)
