#!/usr/bin/env python3
"""Builds resources/brevicue_manual.html from the template in resources/manual/, inlining every
<img src="name.png"> as a data URI so that the manual is one self-contained file readable offline.

The screenshots come from our own build: scripts/make-screenshots.sh writes them into
resources/manual/ first."""
import base64
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
manual_dir = root / "resources" / "manual"
template = (manual_dir / "brevicue_manual.template.html").read_text(encoding="utf-8")


def inline(match: "re.Match[str]") -> str:
    image = manual_dir / match.group(1)
    if not image.is_file():
        sys.exit(f"build-manual: missing screenshot {image}")
    data = base64.b64encode(image.read_bytes()).decode("ascii")
    return f'src="data:image/png;base64,{data}"'


html = re.sub(r'src="([A-Za-z0-9_.-]+\.png)"', inline, template)
(root / "resources" / "brevicue_manual.html").write_text(html, encoding="utf-8")
print(f"build-manual: wrote resources/brevicue_manual.html ({len(html)} bytes)")
