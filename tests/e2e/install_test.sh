#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts the program, its desktop entry
# and its icons where a desktop looks for them.
# Usage: install_test.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/quillpad-install.XXXXXX)
trap 'rm -rf "${prefix}"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "${build}" --prefix "${prefix}" >/dev/null

[[ -x "${prefix}/bin/quillpad" ]] || fail "no program in bin/"
[[ ! -e "${prefix}/bin/quillpad-testhooks" ]] || fail "the test variant was installed"
entry="${prefix}/share/applications/com.vexmora.quillpad.desktop"
[[ -f "${entry}" ]] || fail "no desktop entry"
for line in "Name=Tacklo Quillpad" "Exec=quillpad" "Icon=com.vexmora.quillpad" "Categories=Utility;"; do
    grep -qxF "${line}" "${entry}" || fail "desktop entry lacks ${line}"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "${entry}"; fi

hicolor="${prefix}/share/icons/hicolor"
for size in 32 48 128 256; do
    icon="${hicolor}/${size}x${size}/apps/com.vexmora.quillpad.png"
    [[ -f "${icon}" ]] || fail "no ${size}x${size} icon"
    file "${icon}" | grep -q "PNG image data, ${size} x ${size}," || fail "${icon} is not ${size}x${size}: $(file "${icon}")"
done
grep -q '<svg' "${hicolor}/scalable/apps/com.vexmora.quillpad.svg" || fail "no scalable icon"
echo "PASS"
