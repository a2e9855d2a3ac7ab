#!/usr/bin/env python3
"""Writes the built-in icon themes and the built-in instance icons as SVG, with the index.theme
of each theme and its .qrc bundle in resources/.

Run by hand after changing a drawing or a theme's look; the output is committed:

    python3 resources/icons/generate.py

Every action icon is drawn once on a 24 by 24 grid from a few shapes and lines; each theme
renders those drawings in its own colours and strokes. The instance icons are 8 by 8 pixel
drawings, rendered plain and, for the "_legacy" keys, in a muted palette with a frame.
"""

import colorsys
import hashlib
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)

# --- Action icons -----------------------------------------------------------------------------
# An element is a tuple: ("p", d) a shape path, ("l", d) a line path (never filled),
# ("c", cx, cy, r) a circle, ("r", x, y, w, h, rx) a rectangle, ("d", cx, cy) a dot.

FOLDER = ("p", "M3 6h6l2 2h10v11H3z")
GLOBE = [("c", 12, 12, 9), ("l", "M3 12h18"), ("l", "M12 3c-3 2.5-4 5.5-4 9s1 6.5 4 9"),
         ("l", "M12 3c3 2.5 4 5.5 4 9s-1 6.5-4 9")]
SERVER = [("r", 4, 4, 16, 7, 1.5), ("r", 4, 13, 16, 7, 1.5), ("d", 8, 7.5), ("d", 8, 16.5)]
BLOCK = [("r", 4, 4, 16, 16, 1.5), ("l", "M4 9h16"), ("l", "M8 9v3M13 9v2M17 9v4")]
CUBE = [("p", "M12 3l8 4.5v9L12 21l-8-4.5v-9z"), ("l", "M4 7.5l8 4.5 8-4.5M12 12v9")]
GEAR = [("c", 12, 12, 6.5), ("c", 12, 12, 2.5),
        ("l", "M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1"
              "M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1")]
PERSON = [("c", 12, 8, 3.5), ("p", "M5 20c0-4 3-6 7-6s7 2 7 6z")]
PICTURE = [("r", 3, 5, 18, 14, 2), ("l", "M3 17l5-5 4 4 3-3 6 6"), ("c", 16, 9.5, 1.5)]
CIRCLE = ("c", 12, 12, 9)
JAVA_CUP = [("p", "M5 10h11v5a4 4 0 0 1-4 4H9a4 4 0 0 1-4-4z"),
            ("l", "M16 11h1.5a2 2 0 0 1 0 4H16M9 3c-1 1.5 1 2.5 0 4.5M13 3c-1 1.5 1 2.5 0 4.5")]

ACTION_ICONS = {
    "about": [CIRCLE, ("l", "M12 11v6"), ("d", 12, 7.5)],
    "accounts": PERSON + [("l", "M17 5.5a3 3 0 0 1 0 5M19.5 14.5c1.5.8 2.5 2.5 2.5 4.5")],
    "appearance": [("p", "M12 3a9 9 0 1 0 0 18c1.5 0 2-1 2-2s-1-1.5-1-2.5 1-1.5 2-1.5h2a4 4 0 0 0 "
                         "4-4c0-4.5-4-8-9-8z"),
                   ("d", 7.5, 11), ("d", 9.5, 7), ("d", 14.5, 7), ("d", 17, 10.5)],
    "bug": [("r", 8, 8, 8, 12, 4), ("l", "M9 6l-2-2M15 6l2-2M8 12H4M16 12h4M8 17l-3 2M16 17l3 2"),
            ("l", "M12 10v9")],
    "cat": [("p", "M5 20V6l4 3h6l4-3v14z"), ("d", 9.5, 13), ("d", 14.5, 13), ("l", "M11 16.5h2")],
    "centralmods": [FOLDER, ("c", 16, 14, 3), ("l", "M13 14h6")],
    "checkupdate": [("l", "M20 12a8 8 0 1 1-2.3-5.7"), ("l", "M18 3v4h-4"), ("l", "M9 12l2 2 4-4")],
    "copy": [("r", 8, 8, 12, 12, 2), ("l", "M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3")],
    "coremods": [("r", 7, 7, 10, 10, 1.5),
                 ("l", "M10 7V4M14 7V4M10 20v-3M14 20v-3M7 10H4M7 14H4M20 10h-3M20 14h-3")],
    "custom-commands": [("r", 3, 5, 18, 14, 2), ("l", "M7 10l3 2-3 2M12 15h5")],
    "datapacks": CUBE,
    "delete": [("l", "M4 7h16M10 4h4"), ("p", "M6.5 7l1 13h9l1-13z"), ("l", "M10 11v5M14 11v5")],
    "discord": [("p", "M4 5h16v11h-9l-4 4v-4H4z"), ("d", 9, 10.5), ("d", 15, 10.5)],
    "export": [("l", "M4 14v6h16v-6"), ("l", "M12 15V3M7 8l5-5 5 5")],
    "externaltools": [("p", "M15 3a5 5 0 0 0-4.6 6.9l-6.9 6.9a1.8 1.8 0 0 0 2.6 2.6l6.9-6.9A5 5 0 0 0 "
                            "21 9l-3 1-3-3z")],
    "help": [CIRCLE, ("l", "M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .8-1 1.5v.7"), ("d", 12, 17)],
    "instance-settings": [("r", 3, 3, 18, 18, 3), ("c", 12, 12, 3),
                          ("l", "M12 6v3M12 15v3M6 12h3M15 12h3")],
    "java": JAVA_CUP,
    "language": GLOBE,
    "launch": [("p", "M8 5l11 7-11 7z")],
    "loadermods": [("p", "M5 8h4a2 2 0 1 1 4 0h4v4a2 2 0 1 1 0 4v4H5z")],
    "lock": [("r", 5, 11, 14, 10, 2), ("l", "M8 11V8a4 4 0 0 1 8 0v3"), ("d", 12, 16)],
    "log": [("p", "M6 3h9l4 4v14H6z"), ("l", "M9 11h7M9 14h7M9 17h4")],
    "minecraft": BLOCK,
    "new": [CIRCLE, ("l", "M12 7.5v9M7.5 12h9")],
    "news": [("p", "M3 5h14v12a2 2 0 0 0 2 2H5a2 2 0 0 1-2-2z"), ("l", "M17 9h3v8a2 2 0 0 1-2 2"),
             ("l", "M6 9h8M6 12h8M6 15h5")],
    "notes": [("r", 5, 3, 14, 18, 2), ("l", "M8 8h8M8 12h8M8 16h5")],
    "proxy": [("c", 5, 12, 2.5), ("c", 19, 6, 2.5), ("c", 19, 18, 2.5), ("l", "M7.3 11l9.4-4M7.3 13l9.4 4")],
    "reddit-alien": [("p", "M4 14.5c0-3 3.6-5.5 8-5.5s8 2.5 8 5.5-3.6 5.5-8 5.5-8-2.5-8-5.5z"),
                     ("l", "M12 9l2-5 3 1"), ("c", 18, 5, 1.5), ("d", 9, 14), ("d", 15, 14),
                     ("l", "M9.5 17c1.5 1 3.5 1 5 0")],
    "refresh": [("l", "M20 12a8 8 0 1 1-2.3-5.7"), ("l", "M20 4v5h-5")],
    "rename": [("p", "M4 20l1-5L16 4l4 4L9 19z"), ("l", "M14 6l4 4")],
    "resourcepacks": PICTURE,
    "screenshot-placeholder": [("r", 3, 5, 18, 14, 2), ("l", "M3 5l18 14M21 5L3 19")],
    "screenshots": [("r", 3, 7, 18, 13, 2), ("l", "M8 7l2-3h4l2 3"), ("c", 12, 13.5, 3.5)],
    "server": SERVER,
    "settings": GEAR,
    "shaderpacks": [("c", 12, 12, 4),
                    ("l", "M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9L7 7M17 17l2.1 2.1M4.9 19.1L7 17"
                          "M17 7l2.1-2.1")],
    "shortcut": [("r", 4, 4, 16, 16, 2), ("l", "M9 15l6-6M10 9h5v5")],
    "star": [("p", "M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1L3.2 9.5l6.1-.9z")],
    "status-bad": [CIRCLE, ("l", "M9 9l6 6M15 9l-6 6")],
    "status-good": [CIRCLE, ("l", "M8 12.5l3 3 5-6")],
    "status-running": [CIRCLE, ("p", "M10 8.5l5.5 3.5-5.5 3.5z")],
    "status-yellow": [("p", "M12 3l10 18H2z"), ("l", "M12 10v5"), ("d", 12, 18)],
    "tag": [("p", "M3 3h8l10 10-8 8L3 11z"), ("c", 7.5, 7.5, 1.5)],
    "unlock": [("r", 5, 11, 14, 10, 2), ("l", "M8 11V8a4 4 0 0 1 7.7-1.5"), ("d", 12, 16)],
    "viewfolder": [FOLDER],
    "worlds": [CIRCLE, ("p", "M6 8l3-1 2 2-1 3 2 2-1 3-3-2-1-3z"), ("p", "M15 6l3 2 1 4-3 1-2-3z")],
    # Only in the Breeze themes.
    "matrix": [("l", "M7 4H4v16h3M17 4h3v16h-3"), ("l", "M8.5 15v-5M8.5 11a1.8 1.8 0 0 1 3.5 0v4"
                                                         "M12 11a1.8 1.8 0 0 1 3.5 0v4")],
    # Only in the legacy theme.
    "noaccount": PERSON + [("l", "M4 4l16 16")],
    "unknown_server": SERVER + [("l", "M13 6.5a1.5 1.5 0 1 1 2 1.4v.6"), ("d", 14, 16.5)],
    "atlauncher": [("p", "M12 3l8 17H4z"), ("l", "M8.5 14h7")],
    "curseforge": [("p", "M3 7h15l3 3h-6v3l3 5H6l3-5v-3H3z")],
    "technic": [("p", "M12 3l8 4.5v9L12 21l-8-4.5v-9z"), ("c", 12, 12, 3)],
    # The Java downloader's vendor pages: the game's own runtimes, then the cup with a mark each.
    "mojang": BLOCK,
    "adoptium": JAVA_CUP + [("c", 19.5, 4.5, 2.5)],
    "azul": JAVA_CUP + [("l", "M16 4.5c1-1 2-1 3 0s2 1 3 0")],
    "openj9_hex_custom": JAVA_CUP + [("p", "M19.5 2l2.2 1.25v2.5L19.5 7l-2.2-1.25v-2.5z")],
}

COMMON = [
    "about", "accounts", "appearance", "bug", "cat", "centralmods", "checkupdate", "copy",
    "coremods", "custom-commands", "datapacks", "delete", "discord", "export", "externaltools",
    "help", "instance-settings", "java", "language", "launch", "loadermods", "lock", "log",
    "minecraft", "new", "news", "notes", "proxy", "reddit-alien", "refresh", "rename",
    "resourcepacks", "screenshot-placeholder", "screenshots", "server", "settings", "shaderpacks",
    "shortcut", "star", "status-bad", "status-good", "status-running", "status-yellow", "tag",
    "unlock", "viewfolder", "worlds",
]
KV_LACKS = {"cat", "discord", "reddit-alien", "screenshot-placeholder", "status-running"}
BREEZE_LACKS = {"cat", "screenshot-placeholder", "status-running"}
LEGACY_LACKS = {"externaltools", "notes"}
LEGACY_ADDS = ["noaccount", "unknown_server", "atlauncher", "curseforge", "technic", "mojang", "adoptium", "azul",
               "openj9_hex_custom"]


def accent(name):
    """A stable, fairly saturated colour per icon name."""
    hue = int(hashlib.sha1(name.encode()).hexdigest()[:4], 16) / 0xFFFF
    r, g, b = colorsys.hls_to_rgb(hue, 0.5, 0.65)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


class Look:
    """How a theme draws: stroke colour and width, joins, and how shapes are filled."""

    def __init__(self, stroke, width, join="round", fill=None, fill_opacity=0.0):
        self.stroke = stroke  # a colour, or None for the icon's own accent colour
        self.width = width
        self.join = join
        self.fill = fill  # None: no fill; "accent": the icon's colour; or a colour
        self.fill_opacity = fill_opacity

    def render(self, name, elements):
        colour = self.stroke or accent(name)
        fill = accent(name) if self.fill == "accent" else self.fill
        cap = "round" if self.join == "round" else "square"
        head = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="%s" '
                'stroke-width="%s" stroke-linecap="%s" stroke-linejoin="%s">'
                % (colour, self.width, cap, self.join))
        shape_fill = ""
        if fill:
            shape_fill = ' fill="%s"' % fill
            if self.fill_opacity < 1:
                shape_fill += ' fill-opacity="%s"' % self.fill_opacity
        body = []
        for element in elements:
            kind = element[0]
            if kind == "p":
                body.append('<path d="%s"%s/>' % (element[1], shape_fill))
            elif kind == "l":
                body.append('<path d="%s"/>' % element[1])
            elif kind == "c":
                body.append('<circle cx="%s" cy="%s" r="%s"%s/>' % (element[1], element[2], element[3], shape_fill))
            elif kind == "r":
                x, y, w, h, rx = element[1:]
                body.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % (x, y, w, h, rx, shape_fill))
            elif kind == "d":
                body.append('<circle cx="%s" cy="%s" r="1.1" fill="%s" stroke="none"/>'
                            % (element[1], element[2], colour))
        return head + "".join(body) + "</svg>\n"


# id: (display name, look, icon names)
THEMES = {
    "kv_colored": ("Simple (Colored)", Look(None, 2, fill="accent", fill_opacity=0.3),
                   [n for n in COMMON if n not in KV_LACKS]),
    "kv_light": ("Simple (White)", Look("#f5f5f5", 2), [n for n in COMMON if n not in KV_LACKS]),
    "kv_dark": ("Simple (Black)", Look("#1e1e1e", 2), [n for n in COMMON if n not in KV_LACKS]),
    "kv_blue": ("Simple (Blue)", Look("#2a6fdb", 2, fill="#2a6fdb", fill_opacity=0.15),
                [n for n in COMMON if n not in KV_LACKS]),
    "breeze_light": ("Breeze (Black)", Look("#232629", 1.5, join="miter"),
                     [n for n in COMMON if n not in BREEZE_LACKS] + ["matrix"]),
    "breeze_dark": ("Breeze (White)", Look("#eff0f1", 1.5, join="miter"),
                    [n for n in COMMON if n not in BREEZE_LACKS] + ["matrix"]),
    "flat": ("Material (Black)", Look("#212121", 2.2, join="miter", fill="#212121", fill_opacity=0.3), COMMON),
    "flat_white": ("Material (White)", Look("#fafafa", 2.2, join="miter", fill="#fafafa", fill_opacity=0.3),
                   COMMON),
    "zephlor": ("Legacy", Look("#2b2b2b", 1.6, fill="accent", fill_opacity=1),
                [n for n in COMMON if n not in LEGACY_LACKS] + LEGACY_ADDS),
}

# --- Instance icons -----------------------------------------------------------------------------
# 8 by 8 pixel drawings; "." is empty, every other letter a colour of the drawing's palette.

PIXEL_ICONS = {
    "grass": ("GGGGGGGG GgGGgGGG gDgDDgDg DDDdDDDD DdDDDDdD DDDDdDDD DDdDDDDD DDDDDDdD",
              {"G": "#5fa83a", "g": "#4a8a2c", "D": "#8a5a35", "d": "#6b4327"}),
    "dirt": ("DDdDDDDD DDDDDdDD dDDDDDDD DDDdDDDd DDDDDDDD DdDDDdDD DDDDDDDD DDDdDDdD",
             {"D": "#8a5a35", "d": "#6b4327"}),
    "stone": ("SSSSsSSS SsSSSSSS SSSSSSsS SSsSSSSS SSSSSSSS sSSSSsSS SSSsSSSS SSSSSSSs",
              {"S": "#8c8c8c", "s": "#6e6e6e"}),
    "planks": ("PPPPPPPP pPPPpPPP LLLLLLLL PPPPPPPP PPpPPPPp LLLLLLLL PPPPPPPP pPPPPpPP",
               {"P": "#b8905a", "p": "#a27c4a", "L": "#7a5a32"}),
    "brick": ("RRRMRRRM MMMMMMMM RMRRRMRR MMMMMMMM RRRMRRRM MMMMMMMM RMRRRMRR MMMMMMMM",
              {"R": "#a8473a", "M": "#c9b8a8"}),
    "tnt": ("RRRRRRRR RrRRRrRR WWWWWWWW WKWKWWKW WKWKKWKW WWWWWWWW RRRRRRRR RRrRRRrR",
            {"R": "#d13b2e", "r": "#a82d22", "W": "#eeeeee", "K": "#222222"}),
    "iron": ("BBBBBBBB BwwwwwwB BwWWWWwB BwWwwWwB BwWwwWwB BwWWWWwB BwwwwwwB BBBBBBBB",
             {"B": "#8e8e8e", "w": "#d8d8d8", "W": "#f2f2f2"}),
    "gold": ("BBBBBBBB ByyyyyyB ByYYYYyB ByYyyYyB ByYyyYyB ByYYYYyB ByyyyyyB BBBBBBBB",
             {"B": "#b8860b", "y": "#f5d040", "Y": "#fff2a0"}),
    "diamond": ("........ ..CCCC.. .CcWCCC. CcWCCCCC .CCCCCc. ..CCCc.. ...Cc... ........",
                {"C": "#4fd6d0", "c": "#2aa8a3", "W": "#e6ffff"}),
    "creeper": ("GgGGGgGG GGGgGGGg GKKGGKKG GKKGgKKG gGGKKGGG GGKKKKGG GgKKKKGg GGKGGKGG",
                {"G": "#5ec24a", "g": "#3f9a34", "K": "#111111"}),
    "squarecreeper": ("DDDDDDDD DGGGGGGD DGKGGKGD DGGKKGGD DGKKKKGD DGKGGKGD DGGGGGGD DDDDDDDD",
                      {"D": "#2c5e24", "G": "#5ec24a", "K": "#111111"}),
    "steve": ("HHHHHHHH HHHHHHHH HSSSSSSH SSSSSSSS SWBSSBWS SSSNNSSS SSMSSMSS SSMMMMSS",
              {"H": "#3b2a1a", "S": "#c69c6d", "W": "#ffffff", "B": "#3a52a0", "N": "#8f5e3e",
               "M": "#6b3f2a"}),
    "herobrine": ("HHHHHHHH HHHHHHHH HSSSSSSH SSSSSSSS SWWSSWWS SSSNNSSS SSMSSMSS SSMMMMSS",
                  {"H": "#3b2a1a", "S": "#c69c6d", "W": "#ffffff", "N": "#8f5e3e", "M": "#6b3f2a"}),
    "enderman": ("KKKKKKKK KKKKKKKK KKKKKKKK KKKKKKKK PPPKKPPP KKKKKKKK KKKKKKKK KKKKKKKK",
                 {"K": "#141414", "P": "#d36bf2"}),
    "skeleton": ("SSSSSSSS SssSSssS SKKSSKKS SSSSSSSS SSSKKSSS SKSKSKSS SSSSSSSS SsSSSSsS",
                 {"S": "#c8c8c8", "s": "#a5a5a5", "K": "#333333"}),
    "chicken": ("WWWWWWWW WWWWWWWW WKWWWWKW WWYYYYWW WWYYYYWW WWWRRWWW WWWRRWWW WWWWWWWW",
                {"W": "#f4f4f4", "K": "#111111", "Y": "#f2b632", "R": "#d12c2c"}),
    "bee": ("YYYYYYYY YYYYYYYY KWKYYKWK KKKYYKKK YYYYYYYY KKKKKKKK YYYYYYYY YYYYYYYY",
            {"Y": "#f2c230", "K": "#2a2a2a", "W": "#ffffff"}),
    "fox": ("OO....OO OOOOOOOO OOOOOOOO OKOOOOKO WWOOOOWW WWWKKWWW WWWWWWWW ..WWWW..",
            {"O": "#e2823a", "K": "#222222", "W": "#f6efe6"}),
    "meat": ("........ ..RRRR.. .RrRRRR. .RRRRrR. .RRrRRR. ..RRRRW. ......WW ......W.",
             {"R": "#b5523f", "r": "#d98b6f", "W": "#f0ead8"}),
    "flame": ("...R.... ..RR..R. ..ROR.R. .RROORR. .ROOYOR. RROYYORR ROYYYYOR .ROYYOR.",
              {"R": "#d8381c", "O": "#f28a1e", "Y": "#ffd84a"}),
    "enderpearl": ("........ ..TTTT.. .TtTTTT. .TtKKTT. .TTKKTT. .TTTTtT. ..TTTT.. ........",
                   {"T": "#2f8f83", "t": "#7fd6c7", "K": "#0f3f3a"}),
    "netherstar": ("...WW... ...WW... WWWYYWWW .WYWWYW. ..WWWW.. .WW..WW. .W....W. ........",
                   {"W": "#f4f4ff", "Y": "#fff7b0"}),
    "gear": ("...GG... .GGGGGG. .GG..GG. GGG..GGG GGG..GGG .GG..GG. .GGGGGG. ...GG...",
             {"G": "#8a8f99"}),
    "magitech": ("...P.... ..PpP... .PpWpP.. ..PpP..p ...P..pP ......Pp .p...... pPp.....",
                 {"P": "#8a4fd8", "p": "#c49af7", "W": "#ffffff"}),
    "fabricmc": ("BbBbBbBb bBbBbBbB BbBbBbBb bBbBbBbB BbBbBbBb bBbBbBbB BbBbBbBb bBbBbBbB",
                 {"B": "#d8c7a6", "b": "#a8967a"}),
    "forge": ("........ KKKKKKK. .KKKKKKK ...KKK.. ...KKK.. ..KKKKK. .KKKKKKK ........",
              {"K": "#3f4652"}),
    "neoforged": ("..OO.... ..OOO... ...OOO.. ..BOOO.. .BBB.O.. BBB..... BB...... ........",
                  {"O": "#e8772e", "B": "#6a4a32"}),
    "liteloader": ("..YYYY.. .YWYYYY. .YYYYYY. .YYYYYY. ..YYYY.. ...GG... ...GG... ........",
                   {"Y": "#f6d84a", "W": "#fffbe0", "G": "#7a7a7a"}),
    "modrinth": ("..GGGG.. .GG..GG. GG....GG G..GG..G G..GG..G GG....GG .GG..GG. ..GGGG..",
                 {"G": "#2db35a"}),
    "quiltmc": ("PPPPBBBB PppPBbbB PppPBbbB PPPPBBBB TTTTOOOO TttTOooO TttTOooO TTTTOOOO",
                {"P": "#9b59d0", "p": "#c9a0ec", "B": "#2f7fd8", "b": "#9cc5f2", "T": "#27a59a",
                 "t": "#8fdcd3", "O": "#e5892f", "o": "#f4c796"}),
    "ftb_logo": ("RRRRRRRR RWWRWWWR RWRRRWRR RWWRRWRR RWRRRWRR RWRRRWRR RRRRRRRR ........",
                 {"R": "#3061c2", "W": "#ffffff"}),
    "ftb_glow": ("YRRRRRRY RWWRWWWR RWRRRWRR RWWRRWRR RWRRRWRR RWRRRWRR YRRRRRRY .YYYYYY.",
                 {"R": "#3061c2", "W": "#ffffff", "Y": "#ffe45c"}),
    "tarvolauncher": ("...RR... ..RWWR.. ..RBBR.. ..RWWR.. ..RWWR.. .RRWWRR. RR.OO.RR ...YY...",
                      {"R": "#c83c4a", "W": "#f0f0f0", "B": "#4aa3e8", "O": "#f29a2e", "Y": "#ffd84a"}),
}

LEGACY_KEYS = ["bee", "brick", "chicken", "creeper", "diamond", "dirt", "enderman", "enderpearl",
               "flame", "fox", "ftb_logo", "gear", "gold", "grass", "herobrine", "iron", "magitech",
               "meat", "netherstar", "planks", "skeleton", "squarecreeper", "steve", "stone", "tnt"]


def muted(colour):
    """The legacy palette: paler and towards a warm grey."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    grey = (0x80, 0x74, 0x66)
    mix = [round(c * 0.55 + w * 0.45) for c, w in zip((r, g, b), grey)]
    return "#%02x%02x%02x" % tuple(mix)


def pixel_svg(rows, palette, legacy):
    size = 10 if legacy else 8
    offset = 1 if legacy else 0
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" shape-rendering="crispEdges">'
             % (size, size)]
    if legacy:
        parts.append('<rect width="10" height="10" rx="1" fill="#4a4038"/>'
                     '<rect x=".5" y=".5" width="9" height="9" fill="#d9cfc0"/>')
    # One rectangle per run of a colour in a row keeps the files small.
    for y, row in enumerate(rows.split()):
        x = 0
        while x < len(row):
            letter = row[x]
            run = 1
            while x + run < len(row) and row[x + run] == letter:
                run += 1
            if letter != ".":
                colour = muted(palette[letter]) if legacy else palette[letter]
                parts.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"/>'
                             % (x + offset, y + offset, run, colour))
            x += run
    parts.append("</svg>\n")
    return "".join(parts)


# --- Output -------------------------------------------------------------------------------------

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def index_theme(theme_id, name):
    if theme_id == "zephlor":
        return ("[Icon Theme]\nName=%s\nComment=The base of the built-in icon themes, with the instance icons\n"
                "Directories=scalable,scalable/instances\n\n"
                "[scalable]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=256\n\n"
                "[scalable/instances]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=256\n" % name)
    return ("[Icon Theme]\nName=%s\nComment=Built-in icon theme\nInherits=zephlor\n"
            "Directories=scalable\n\n"
            "[scalable]\nSize=48\nType=Scalable\nMinSize=16\nMaxSize=256\n" % name)


def qrc(theme_id, files):
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/icons/%s">' % theme_id]
    for f in files:
        lines.append('    <file alias="%s">icons/%s/%s</file>' % (f, theme_id, f))
    lines += ['</qresource>', '</RCC>', '']
    return "\n".join(lines)


def main():
    assert len(PIXEL_ICONS) + len(LEGACY_KEYS) == 58
    for key, (rows, palette) in PIXEL_ICONS.items():
        grid = rows.split()
        assert len(grid) == 8 and all(len(row) == 8 for row in grid), key
        assert all(letter == "." or letter in palette for row in grid for letter in row), key
    for theme_id, (name, look, names) in THEMES.items():
        folder = os.path.join(HERE, theme_id)
        shutil.rmtree(folder, ignore_errors=True)
        files = ["index.theme"]
        write(os.path.join(folder, "index.theme"), index_theme(theme_id, name))
        for icon in sorted(names):
            write(os.path.join(folder, "scalable", icon + ".svg"), look.render(icon, ACTION_ICONS[icon]))
            files.append("scalable/%s.svg" % icon)
        if theme_id == "zephlor":
            for key, (rows, palette) in sorted(PIXEL_ICONS.items()):
                write(os.path.join(folder, "scalable", "instances", key + ".svg"), pixel_svg(rows, palette, False))
                files.append("scalable/instances/%s.svg" % key)
            for key in LEGACY_KEYS:
                rows, palette = PIXEL_ICONS[key]
                write(os.path.join(folder, "scalable", "instances", key + "_legacy.svg"),
                      pixel_svg(rows, palette, True))
                files.append("scalable/instances/%s_legacy.svg" % key)
        write(os.path.join(RESOURCES, theme_id + ".qrc"), qrc(theme_id, sorted(files)))


if __name__ == "__main__":
    main()
