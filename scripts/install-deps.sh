#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Orvia needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl
  qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-dev-tools libqt6opengl6-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qtqml-models qml6-module-qttest qt6-shadertools-dev
  qcoro-qt6-dev libmpv-dev qtkeychain-qt6-dev libqrcodegencpp-dev libsimdjson-dev
  libcpp-httplib-dev libsqlite3-dev libssl-dev wrk
  libbenchmark-dev libgtest-dev clang clang-format clang-tidy libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth libgl1-mesa-dri libgl-dev libegl-dev mesa-utils x11-apps imagemagick
  fonts-dejavu-core fonts-material-design-icons-iconfont locales ffmpeg time
  mpv
  dbus dbus-x11 gnome-keyring libsecret-tools
  at-spi2-core python3-pyatspi
  chromium nodejs
)
# The web panel's browser test drives Chromium with Playwright from npm. Debian's
# npm, unless the installed Node.js already brings its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The player is tested under a Turkish locale as well.
if ! locale -a 2>/dev/null | grep -qi '^tr_TR.utf8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *tr_TR.UTF-8/tr_TR.UTF-8/' /etc/locale.gen
  grep -q '^tr_TR.UTF-8' /etc/locale.gen || echo 'tr_TR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
