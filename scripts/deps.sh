#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and is
# missing; the end-to-end walk needs a virtual display, D-Bus, the
# accessibility bus and pyatspi; the workbook read-back reads the workbooks the
# program writes with openpyxl. Under CI a test that lacks one of them fails. With --desktop (the run command) it also makes
# sure that a Japanese font is there: without one the screens show empty boxes.
# Nothing else of a desktop is needed.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libgtest-dev qtkeychain-qt6-dev
  libxlsxwriter-dev unzip sqlite3
  xvfb at-spi2-core dbus python3-pyatspi python3-openpyxl
  qt6-translations-l10n # Qt's own texts (message box buttons, file dialogs) in Japanese
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
install() {
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  install "${missing[@]}"
fi

if [ "${1:-}" = "--desktop" ]; then
  if ! command -v fc-list >/dev/null || [ -z "$(fc-list :lang=ja family 2>/dev/null)" ]; then
    echo "Installing a Japanese font: fonts-ipafont-gothic"
    install fontconfig fonts-ipafont-gothic
  fi
fi
