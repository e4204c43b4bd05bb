#!/usr/bin/env bash
# Builds the Windows installer and the portable zip from a Windows build:
#   scripts/package-windows.sh BUILD_DIR [PROGRAM [ICON]]
# PROGRAM is the program to package (BUILD_DIR/quillpad.exe unless given),
# ICON the installer's icon (BUILD_DIR/generated/quillpad.ico, the program's
# own, unless given; NSIS's when there is none).
# Writes BUILD_DIR/packages/Quillpad-<version>-setup.exe (NSIS, per-user,
# installer/quillpad.nsi) and BUILD_DIR/packages/Quillpad-<version>-portable.zip
# (the program's folder with the quillpad.portable marker beside it).
# Both carry the program, the DLLs it imports that are not the system's (the
# build's, or mingw's runtime ones), and the real WebView2Loader.dll from NuGet,
# which the program loads by name at run time.
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir=$(realpath "${1:?usage: package-windows.sh BUILD_DIR [PROGRAM]}")
program=$(realpath "${2:-${build_dir}/quillpad.exe}")
[[ -f "${program}" ]] || { echo "package-windows: no program at ${program}" >&2; exit 1; }
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "${repo_root}/CMakeLists.txt" | head -n1)
[[ -n "${version}" ]] || { echo "package-windows: no version in CMakeLists.txt" >&2; exit 1; }
objdump=${QUILLPAD_OBJDUMP:-x86_64-w64-mingw32-objdump}

out_dir="${build_dir}/packages"
work="${out_dir}/work"
stage="${work}/Quillpad"
rm -rf "${work}"
mkdir -p "${stage}"

# DLLs every Windows has; anything else the program imports travels with it.
is_system_dll() {
    case "${1,,}" in
        kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | advapi32.dll | \
            bcrypt.dll | comctl32.dll | comdlg32.dll | dwmapi.dll | shcore.dll | uxtheme.dll | shlwapi.dll | \
            version.dll | winspool.drv | ws2_32.dll | msvcrt.dll | ucrtbase.dll | ntdll.dll | crypt32.dll | \
            rpcrt4.dll | imm32.dll | winmm.dll | secur32.dll | dbghelp.dll | userenv.dll | api-ms-win-*) return 0 ;;
        *) return 1 ;;
    esac
}

# Microsoft's C++ runtime (the build's libsodium.dll needs it): installed
# system-wide by Microsoft's redistributable, not carried by a program; the
# installer checks for it.
is_msvc_runtime() { [[ "${1,,}" == vcruntime140.dll ]]; }
needs_msvc_runtime=""

imports_of() { "${objdump}" -p "$1" | awk '/DLL Name:/ { print $3 }'; }

# Where a DLL the program needs is found: beside it, among the restored NuGet
# packages (win-x64 builds only), or in mingw-w64's runtime folders.
find_dll() {
    local name=$1 dir found
    for dir in "$(dirname "${program}")" "${build_dir}"; do
        [[ -f "${dir}/${name}" ]] && { echo "${dir}/${name}"; return; }
    done
    found=$(find "${build_dir}/nuget" -ipath '*win-x64*' -iname "${name}" 2>/dev/null | head -n1)
    [[ -n "${found}" ]] && { echo "${found}"; return; }
    found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32/lib -iname "${name}" 2>/dev/null |
        sort | grep -m1 posix || true)
    [[ -z "${found}" ]] && found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32/lib \
        -iname "${name}" 2>/dev/null | head -n1)
    [[ -n "${found}" ]] && echo "${found}"
}

# Copies the DLLs `binary` imports, and theirs, into the stage.
copy_imports() {
    local binary=$1 dll source
    while read -r dll; do
        is_system_dll "${dll}" && continue
        if is_msvc_runtime "${dll}"; then needs_msvc_runtime=1; continue; fi
        [[ -f "${stage}/${dll}" ]] && continue
        source=$(find_dll "${dll}") || true
        [[ -n "${source}" ]] || { echo "package-windows: $(basename "${binary}") needs ${dll}, found nowhere" >&2; exit 1; }
        cp "${source}" "${stage}/${dll}"
        copy_imports "${stage}/${dll}"
    done < <(imports_of "${binary}")
}

cp "${program}" "${stage}/quillpad.exe"
# The build keeps debugging information; users get the program without it.
"${QUILLPAD_STRIP:-x86_64-w64-mingw32-strip}" "${stage}/quillpad.exe"
copy_imports "${stage}/quillpad.exe"
loader=$(find "${build_dir}/nuget/microsoft.web.webview2" -path '*/build/native/x64/WebView2Loader.dll' | head -n1)
[[ -n "${loader}" ]] || { echo "package-windows: the NuGet WebView2Loader.dll is missing" >&2; exit 1; }
cp "${loader}" "${stage}/WebView2Loader.dll"

# The file lists the installer script includes: what to install, what to remove.
files_nsh="${work}/files.nsh"
{
    [[ -n "${needs_msvc_runtime}" ]] && echo '!define QUILLPAD_NEEDS_VCRUNTIME'
    echo '!macro QUILLPAD_INSTALL_FILES'
    for file in "${stage}"/*; do echo "  File \"$(basename "${file}")\""; done
    echo '!macroend'
    echo '!macro QUILLPAD_UNINSTALL_FILES'
    for file in "${stage}"/*; do echo "  Delete \"\$INSTDIR\\$(basename "${file}")\""; done
    echo '!macroend'
} >"${files_nsh}"

icon=${3:-${build_dir}/generated/quillpad.ico}
icon_args=()
[[ -f "${icon}" ]] && icon_args=(-DICON="$(realpath "${icon}")")

setup="${out_dir}/Quillpad-${version}-setup.exe"
portable="${out_dir}/Quillpad-${version}-portable.zip"
rm -f "${setup}" "${portable}"
# File paths are read from the stage: makensis stays in it (-NOCD).
(cd "${stage}" && makensis -V2 -NOCD -INPUTCHARSET UTF8 -DVERSION="${version}" -DFILES="${files_nsh}" \
    -DOUTFILE="${setup}" "${icon_args[@]}" "${repo_root}/installer/quillpad.nsi")

touch "${stage}/quillpad.portable"
(cd "${work}" && zip -q -X -r "${portable}" Quillpad)
rm -f "${stage}/quillpad.portable"

echo "package-windows: ${setup}"
echo "package-windows: ${portable}"
