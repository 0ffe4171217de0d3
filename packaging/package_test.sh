#!/usr/bin/env bash
# Builds the Debian package of this build, unpacks it into a scratch root, and checks what it
# installed: the show runs headless from an empty folder, the desktop entry is valid, the manual
# page and the icons are there, and the dependencies came from the shared libraries.
# Usage: package_test.sh CPACK CPACK_CONFIG SCRATCH. Exits 77 (skipped) without dpkg-deb.
set -euo pipefail

cpack=$1
config=$2
scratch=$3

fail() {
  echo "package: $*" >&2
  exit 1
}

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "package: dpkg-deb is missing, so no Debian package can be built here; skipped"
  exit 77
fi
command -v desktop-file-validate >/dev/null 2>&1 ||
  fail "desktop-file-validate is missing: install desktop-file-utils (scripts/setup does)"

rm -rf "$scratch"
mkdir -p "$scratch"
if ! "$cpack" -G DEB --config "$config" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack could not build the package"
fi
debs=("$scratch"/*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one"
deb=${debs[0]}
echo "package: built $(basename "$deb"), $(stat -c %s "$deb") bytes"

depends=$(dpkg-deb --field "$deb" Depends)
echo "package: Depends: $depends"
for library in libc6 libpng16 libexif12; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library: '$depends'"
done

root=$scratch/root
dpkg-deb --extract "$deb" "$root"

away=$(mktemp -d)
trap 'rm -rf "$away"' EXIT
(cd "$away" && "$root/usr/bin/uvra" --headless --key 5000) ||
  fail "the installed uvra, run from an empty folder, exited with $?"
[ -z "$(ls -A "$away")" ] || fail "the installed uvra left files in the folder it ran from"

desktop-file-validate "$root/usr/share/applications/uvra.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"

manual=$root/usr/share/man/man6/uvra.6
[ -s "$manual" ] || fail "no manual page at usr/share/man/man6/uvra.6"
grep -qF -- '\-\-headless' "$manual" || fail "the manual page does not mention --headless"
# help2man makes a hanging paragraph when an option's name runs into its text.
! grep -q '^\.HP' "$manual" || fail "an option's name runs into its text in the manual page"

for size in 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/uvra.png" ] ||
    fail "no ${size}x${size} icon"
done
echo "package: the installed show ran from an empty folder; entry, manual and icons are there"
