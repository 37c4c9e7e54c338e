#!/usr/bin/env bash
# Installs the Debian packages Kwitolan needs to build, run and test.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

PACKAGES=(cmake ninja-build ccache pkg-config g++ clang libclang-rt-14-dev clang-format clang-tidy
  qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libxlsxwriter-dev libzip-dev libsqlite3-dev libpq-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-mono fonts-noto-color-emoji
  cups-daemon cups-client
  postgresql openssl socat xvfb xauth openbox poppler-utils unzip
  dpkg-dev file locales lintian
  libreoffice-calc-nogui
  libqrencode-dev zbar-tools libcurl4-openssl-dev python3-aiosmtpd openssl
  cmark-gfm)

# The suite runs under Polish and, in part, under German (decimal comma, dot grouping)
# and US English, so these locales must exist.
LOCALES=(pl_PL.UTF-8 de_DE.UTF-8 en_US.UTF-8)

missing_packages() {
  missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

# "pl_PL.UTF-8" is listed by `locale -a` as "pl_PL.utf8".
missing_locales() {
  missing_loc=()
  local present
  present=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
  for l in "${LOCALES[@]}"; do
    local listed
    listed=$(echo "${l/UTF-8/utf8}" | tr '[:upper:]' '[:lower:]')
    grep -qx "$listed" <<<"$present" || missing_loc+=("$l")
  done
}

missing_packages
missing_locales
[ ${#missing[@]} -eq 0 ] && [ ${#missing_loc[@]} -eq 0 ] && exit 0

# Several checkouts may install at once (two builds started together): one at a time,
# and what another one installed meanwhile is not asked for again.
exec 9>"${TMPDIR:-/tmp}/kwitolan-install-deps.lock"
flock 9
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing_packages
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Each missing locale is enabled in /etc/locale.gen (so that a later run of locale-gen
# keeps it) and compiled; the ones already there are left as they are.
missing_locales
if [ ${#missing_loc[@]} -gt 0 ]; then
  echo "Generating locales: ${missing_loc[*]}"
  for l in "${missing_loc[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen --keep-existing
  missing_locales
  if [ ${#missing_loc[@]} -gt 0 ]; then
    echo "These locales could not be generated: ${missing_loc[*]}" >&2
    exit 1
  fi
fi
