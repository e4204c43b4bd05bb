#!/usr/bin/env bash
# The Debian package: CPack builds it with the linked libraries as its
# dependencies, and the program taken out of it starts with its note window
# and its tray icon as the one in the build folder does.
# Usage: debian_package_test.sh <build folder>
source "$(dirname "$0")/lib.sh"
build=$(realpath "$1")
package_dir=$(mktemp -d /tmp/quillpad-deb.XXXXXX)
trap 'rm -rf "${package_dir}"' EXIT

(cd "${package_dir}" && cpack -G DEB -B "${package_dir}" --config "${build}/CPackConfig.cmake" >cpack.log 2>&1) ||
    { cat "${package_dir}/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "${package_dir}"/quillpad_*.deb)
depends=$(dpkg-deb -f "${deb}" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libx11-6 libsqlite3-0 libssl3 libspdlog; do
    [[ "${depends}" == *"${library}"* ]] || { echo "FAIL: Depends lacks ${library}: ${depends}" >&2; exit 1; }
done
dpkg-deb -x "${deb}" "${package_dir}/root"
for file in usr/bin/quillpad usr/share/applications/com.vexmora.quillpad.desktop \
    usr/share/icons/hicolor/scalable/apps/com.vexmora.quillpad.svg; do
    [[ -e "${package_dir}/root/${file}" ]] || { echo "FAIL: the package lacks ${file}" >&2; exit 1; }
done

packaged="${package_dir}/root/usr/bin/quillpad"
package_cleanup() { e2e_end; rm -rf "${package_dir}"; }
e2e_begin "${packaged}"
trap package_cleanup EXIT
start_tray_host
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 20 tray_icon || fail "the packaged program shows no tray icon"
wait_until 10 sql_has_row "SELECT 1 FROM notes WHERE deleted = 0" || fail "the packaged program stored no note"
echo "PASS"
