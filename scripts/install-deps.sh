#!/usr/bin/env bash
# Installs the Debian packages Kwitolan needs to build, run and test.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

PACKAGES=(cmake ninja-build ccache pkg-config g++ clang libclang-rt-14-dev
  qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libxlsxwriter-dev libfreexl-dev libzip-dev libsqlite3-dev
  fonts-dejavu-core
  postgresql socat xvfb xauth poppler-utils unzip
  dpkg-dev file
  libqrencode-dev zbar-tools libcurl4-openssl-dev python3-aiosmtpd openssl)

missing_packages() {
  missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

missing_packages
[ ${#missing[@]} -eq 0 ] && exit 0

# Several checkouts may install at once (two builds started together): one at a time,
# and what another one installed meanwhile is not asked for again.
exec 9>"${TMPDIR:-/tmp}/kwitolan-install-deps.lock"
flock 9
missing_packages
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
