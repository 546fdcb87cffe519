#!/bin/sh
# Installs the Debian packages that building and testing the suite needs,
# when they are missing.  Sourced by the other scripts; safe to run again.
set -e
TERVO_PACKAGES="${TERVO_PACKAGES:-build-essential cmake ninja-build libgtest-dev clang libclang-rt-14-dev strace util-linux}"
missing=""
for p in $TERVO_PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
