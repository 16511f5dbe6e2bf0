#!/usr/bin/env python3
"""Builds the self-contained manual from the template in resources/manual/, inlining every
<img src="name.png"> as a data URI so that the manual is one file readable offline.

    build-manual.py --version <version> <output file> [manual folder, default resources/manual]

@BREVICUE_VERSION@ in the template becomes the given version (the project's, from CMake).

The build runs it (src/app/CMakeLists.txt) into the build tree; the screenshots come from our own
build: scripts/make-screenshots.sh writes them into resources/manual/ first."""
import argparse
import base64
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--version", required=True, help="the version the manual names")
parser.add_argument("output", type=pathlib.Path, help="the manual to write")
parser.add_argument("manual_dir", type=pathlib.Path, nargs="?", default=root / "resources" / "manual",
                    help="folder with brevicue_manual.template.html and its screenshots")
args = parser.parse_args()

template_file = args.manual_dir / "brevicue_manual.template.html"
try:
    template = template_file.read_text(encoding="utf-8")
except OSError as error:
    sys.exit(f"build-manual: cannot read the template {template_file}: {error.strerror}")


def inline(match: "re.Match[str]") -> str:
    image = args.manual_dir / match.group(1)
    if not image.is_file():
        sys.exit(f"build-manual: missing screenshot {image} (named in {template_file})")
    data = base64.b64encode(image.read_bytes()).decode("ascii")
    return f'src="data:image/png;base64,{data}"'


html = re.sub(r'src="([A-Za-z0-9_.-]+\.png)"', inline, template).replace("@BREVICUE_VERSION@", args.version)
args.output.parent.mkdir(parents=True, exist_ok=True)
try:
    args.output.write_text(html, encoding="utf-8")
except OSError as error:
    sys.exit(f"build-manual: cannot write {args.output}: {error.strerror}")
print(f"build-manual: wrote {args.output} ({len(html)} bytes)")
