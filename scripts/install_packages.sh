#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, and those
# named on the command line, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # The compiler cache, which the build uses when present: a build reuses
  # what any clone on the machine compiled.
  ccache
  # LLVM's linker, which the build uses when present.
  lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  # X11's C binding, through which the program asks the X server where its
  # windows stand (the tests' desktop panel and mouse use it too).
  libxcb1-dev
  # Qt's own dialogs and buttons in French.
  qt6-translations-l10n
  # The program's faces: metric twins of Arial and Courier New, which its
  # reports and keypad display were laid out for.
  fonts-liberation2
  libbenchmark-dev
  # Independent peers and oracles used by the tests only.
  libssl-dev python3 python3-dbf python3-dbfread poppler-utils
  # A desktop for the windows' placement under a window manager: a virtual
  # display, two window managers (xfwm4 reads its settings over a session
  # bus), and X11's test extension, which moves the mouse as the installer
  # does.
  xvfb openbox xfwm4 dbus libxcb-xtest0-dev
  # Faces that printing and office packages bring along and that would take
  # the place of the program's own if it left the choice to the machine: the
  # tests run among them, as on a crowded desktop.
  fonts-urw-base35 fonts-noto-mono
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Only the installation runs as root, so that the build and the sites stay
  # the user's own.
  tell_how() {
    echo "Installing the missing packages needs root${1:+ ($1)}. As root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "then this command again, as yourself." >&2
    exit 1
  }
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || tell_how "sudo is not installed"
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" && return
    [ ${#as_root[@]} -eq 0 ] && exit 1
    tell_how "sudo apt-get $1 failed"
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
