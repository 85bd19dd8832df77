#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program.
# Does nothing when everything is present, so it is cheap to call before every build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
    libbenchmark-dev
    libical-dev python3-icalendar python3-vobject
    # CalDAV sync: the secret store's library; the servers and keyring its tests run privately
    qtkeychain-qt6-dev libsecret-1-0 radicale xandikos python3-caldav openssl gnome-keyring
    xvfb xauth fonts-dejavu-core fonts-liberation2
    sound-theme-freedesktop gstreamer1.0-plugins-base gstreamer1.0-plugins-good dbus-daemon poppler-utils trayer
    qt6-wayland weston qt6-translations-l10n
    at-spi2-core python3-pyatspi
)
# Extras: `fuzz` for the libFuzzer targets, `tidy` for clang-tidy, `ci` for the rest of .ci/run,
# `package` for `make package` and its checks.
for extra in "$@"; do
    case "$extra" in
    fuzz) packages+=(clang libclang-rt-dev) ;;
    tidy) packages+=(clang clang-tidy) ;;
    ci) packages+=(clang-format git) ;;
    package) packages+=(dpkg-dev file lintian appstream) ;;
    *) echo "install-deps.sh: unknown extra $extra" >&2; exit 1 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq || true
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
