"""Cuts the fallback font down to the characters of the game's texts that the main font lacks.

subset_fallback.py CHARACTERS.txt MAIN.ttf FALLBACK.ttf OUT.ttf
Fails, naming them, when some character is in neither font: the page would show it as a box.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main(characters_path, main_path, fallback_path, out_path):
    with open(characters_path, encoding="utf-8") as file:
        wanted = {ord(c) for c in file.read() if c.isprintable()}
    main_has = TTFont(main_path).getBestCmap().keys()
    fallback_has = TTFont(fallback_path).getBestCmap().keys()
    lacking = sorted(wanted - main_has)
    missing = [c for c in lacking if c not in fallback_has]
    if missing:
        names = " ".join(f"U+{c:04X}" for c in missing)
        sys.exit(f"subset_fallback: no font has {names}")
    options = subset.Options()
    options.layout_features = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=lacking)
    font = TTFont(fallback_path)
    subsetter.subset(font)
    font.save(out_path)


if __name__ == "__main__":
    main(*sys.argv[1:])
