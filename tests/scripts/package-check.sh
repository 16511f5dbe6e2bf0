#!/usr/bin/env bash
# Checks the packages that `cpack` made in a build folder, and the tree of `cmake --install`:
# layout, desktop entry, icons and declared dependencies, then the installed program itself: Help
# must find the manual beside it, and report a missing one.
#
#   package-check.sh <build folder>
#
# The .deb is unpacked into a scratch root with `dpkg -x`; nothing is installed on the system.
set -euo pipefail

build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app_id="org.brevicue.Brevicue"
icon_sizes=(16 32 48 64 128 256 512)

scratch="$(cd "$(mktemp -d)" && pwd -P)"
trap 'rm -rf "${scratch}"' EXIT

failures=0
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "ok:   ${what}"
    else
        echo "FAIL: ${what}"
        failures=$((failures + 1))
    fi
}

only_file() {
    local pattern="$1" found
    found=("${build}"/${pattern})
    [ "${#found[@]}" -eq 1 ] && [ -f "${found[0]}" ] || {
        echo "package-check: expected one ${pattern} in ${build}" >&2
        exit 1
    }
    echo "${found[0]}"
}

png_size() {
    # Width and height from the PNG header (IHDR), as WxH.
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# The build puts the manual together from its template; the packages carry that very file.
built_manual="${build}/resources/brevicue_manual.html"
[ -f "${built_manual}" ] || {
    echo "package-check: the build made no manual (${built_manual})" >&2
    exit 1
}

same_as_built_manual() {
    cmp -s "$1" "${built_manual}"
}

inlines_every_screenshot() {
    ! grep -q 'src="[A-Za-z0-9_.-]*\.png"' "${built_manual}" && grep -q 'src="data:image/png;base64,' "${built_manual}"
}

names_the_version() {
    ! grep -q '@BREVICUE_VERSION@' "${built_manual}" && grep -q "version ${1}<" "${built_manual}"
}

link_points_to() {
    [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ]
}

desktop_entry_names() {
    local entry="$1"
    grep -qx "Exec=brevicue" "${entry}" && grep -qx "Icon=${app_id}" "${entry}"
}

# The desktop entry and the icons under <data dir>: valid entry, every PNG at its size, the SVG.
check_desktop_files() {
    local label="$1" data="$2"
    check "${label}: desktop entry passes desktop-file-validate" \
        desktop-file-validate "${data}/applications/${app_id}.desktop"
    check "${label}: desktop entry starts brevicue and names the icon" \
        desktop_entry_names "${data}/applications/${app_id}.desktop"
    local size
    for size in "${icon_sizes[@]}"; do
        check "${label}: ${size}x${size} icon" \
            test "$(png_size "${data}/icons/hicolor/${size}x${size}/apps/${app_id}.png")" = "${size}x${size}"
    done
    check "${label}: scalable icon" test -s "${data}/icons/hicolor/scalable/apps/${app_id}.svg"
}

deb="$(only_file 'brevicue_*.deb')"
tgz="$(only_file 'brevicue-*.tar.gz')"

check "manual: every screenshot inlined" inlines_every_screenshot
project_version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${build}/CMakeCache.txt")"
check "manual: names the project's version (${project_version})" names_the_version "${project_version}"

# --- The Debian package -------------------------------------------------------------------------
root="${scratch}/deb-root"
dpkg -x "${deb}" "${root}"
control() { dpkg-deb -f "${deb}" "$1"; }

check "deb: package name" test "$(control Package)" = "brevicue"
check "deb: depends on the C++ runtime (found by dpkg-shlibdeps)" grep -q 'libstdc++6' <<< "$(control Depends)"
check "deb: depends on the X11 libraries opened at run time" grep -q 'libx11-6.*libxrandr2' <<< "$(control Depends)"
check "deb: recommends xdg-utils for the manual" grep -q 'xdg-utils' <<< "$(control Recommends)"
check "deb: program in /opt/brevicue/bin" test -x "${root}/opt/brevicue/bin/Brevicue"
check "deb: manual in /opt/brevicue/Resources" same_as_built_manual "${root}/opt/brevicue/Resources/brevicue_manual.html"
check "deb: brevicue command on the path" link_points_to "${root}/usr/bin/brevicue" /opt/brevicue/bin/Brevicue
check "deb: copyright file" test -s "${root}/usr/share/doc/brevicue/copyright"
check "deb: nothing of the tree's desktop files under /opt" test ! -e "${root}/opt/brevicue/share/applications"
check_desktop_files "deb" "${root}/usr/share"

# --- The tree of `cmake --install`, and the archive that holds the same tree ---------------------
tree="${scratch}/tree"
cmake --install "${build}" --prefix "${tree}" > /dev/null
check "tree: program in bin" test -x "${tree}/bin/Brevicue"
check "tree: brevicue command beside it" link_points_to "${tree}/bin/brevicue" Brevicue
check "tree: manual in Resources" same_as_built_manual "${tree}/Resources/brevicue_manual.html"
check_desktop_files "tree" "${tree}/share"

mkdir -p "${scratch}/archive"
tar -xzf "${tgz}" -C "${scratch}/archive"
archived=("${scratch}"/archive/*)
list_tree() { (cd "$1" && find . | sort); }
check "archive: one top folder holding the same tree" \
    test "${#archived[@]}" -eq 1 -a "$(list_tree "${archived[0]}")" = "$(list_tree "${tree}")"

# --- The installed program ------------------------------------------------------------------------
# Each run gets its own virtual screen without a window manager, so the window's geometry is known;
# <folder> goes first on PATH and the program is started by its bare name, as a launcher does.
run_installed() {
    local folder="$1"
    shift
    PATH="${folder}:${PATH}" xvfb-run -a -s '-screen 0 1600x908x24 -noreset' bash "${here}/help-opens-manual.sh" "$@"
}

check "deb: Help opens the installed manual (Brevicue started through PATH)" \
    run_installed "${root}/opt/brevicue/bin" "${root}/opt/brevicue/Resources/brevicue_manual.html" Brevicue
check "tree: Help opens the installed manual (brevicue command started through PATH)" \
    run_installed "${tree}/bin" "${tree}/Resources/brevicue_manual.html" brevicue

check "tree: Help reports an opener that fails" run_installed "${tree}/bin" --opener-fails brevicue
check "tree: Help reports that no opener exists" run_installed "${tree}/bin" --no-opener brevicue

rm "${root}/opt/brevicue/Resources/brevicue_manual.html"
check "deb: Help reports a missing manual" run_installed "${root}/opt/brevicue/bin" --missing Brevicue

if [ "${failures}" -ne 0 ]; then
    echo "package-check: ${failures} check(s) failed"
    exit 1
fi
echo "package-check: all checks passed"
