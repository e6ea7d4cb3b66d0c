#!/usr/bin/python3
"""Prints every character that the game can show: the characters of the
string literals in the game's sources (its texts in every language) and
printable ASCII (numbers and names formatted at run time). The page's fonts
are subset to these at build time.

usage: glyphs.py GAME_SOURCE_DIR > glyphs.txt
"""
import pathlib
import re
import sys

# A C++ string literal, with its escapes; raw literals are not used for texts.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def unescape(body):
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), body)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    chars = {chr(c) for c in range(0x20, 0x7F)}
    files = sorted(p for p in root.rglob('*') if p.suffix in ('.cpp', '.h'))
    if not files:
        sys.exit(f'glyphs.py: no sources under {root}')
    for path in files:
        text = COMMENT.sub('', path.read_text(encoding='utf-8'))
        for m in LITERAL.finditer(text):
            chars.update(c for c in unescape(m.group(1)) if c >= ' ')
    sys.stdout.write(''.join(sorted(chars)) + '\n')


if __name__ == '__main__':
    main()
