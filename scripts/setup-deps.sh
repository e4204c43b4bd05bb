#!/usr/bin/env bash
# Installs what building and testing Quillpad needs on Debian 12, and the
# page set's npm packages. Safe to run again: it only installs what is missing.
set -euo pipefail

readonly PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libasan8 libubsan1 libtsan2
  libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libssl-dev libargon2-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb openbox xdotool imagemagick chromium x11-utils xcompmgr dbus-x11 trayer file
  dpkg-dev
  fonts-droid-fallback fonts-noto-color-emoji
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa
  sqlite3 argon2 nodejs npm
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 libgnutls30 googletest
  rsync unison faketime libfaketime
  nsis zip unzip
  jq
)

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

is_installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == "installed" ]]
}

# node and npm may come from outside apt (nvm, a tarball); then leave them be.
provided_elsewhere() {
  case "$1" in
    nodejs) command -v node >/dev/null 2>&1 ;;
    npm) command -v npm >/dev/null 2>&1 ;;
    *) return 1 ;;
  esac
}

missing_packages() {
  local pkg
  for pkg in "${PACKAGES[@]}"; do
    is_installed "$pkg" || provided_elsewhere "$pkg" || echo "$pkg"
  done
}

as_root() {
  if [[ "$(id -u)" -eq 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

install_system_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  if [[ ${#missing[@]} -eq 0 ]]; then
    echo "system packages: all present"
    return
  fi
  echo "system packages to install: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

install_ui_packages() {
  local ui="$repo_root/ui"
  [[ -f "$ui/package-lock.json" ]] || return 0
  if [[ -d "$ui/node_modules" && ! "$ui/package-lock.json" -nt "$ui/node_modules" ]]; then
    echo "ui/node_modules: up to date"
    return
  fi
  (cd "$ui" && npm ci)
  # npm ci may leave the folder's time stamp older than the lock file.
  touch "$ui/node_modules"
}

install_system_packages
install_ui_packages
