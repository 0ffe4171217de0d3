#!/usr/bin/env bash
# Builds the Debian package as a fresh clone builds it (dpkg-buildpackage -us -uc -b, in a copy of
# this source tree, so that nothing is written beside it), and checks it: lintian finds no error
# and no warning, and none that the package's overrides hide is one of the faults a package must
# never have; the package depends on the shared libraries the programs link and recommends ffmpeg.
# Then it unpacks the package into a scratch root and checks what it installed: the show runs
# headless from an empty folder; every program has its manual page, compressed, which man reads
# without a warning; the desktop entry and the AppStream metadata validate; the copyright names
# each licence in the package; the changelog, the icons and the metadata's screenshots are there.
#
# Usage: package_test.sh SOURCE SCRATCH VERSION, VERSION being the project's. Exits 77 (skipped),
# saying why, when a tool it needs is missing (scripts/setup --test installs them all).
set -euo pipefail

source=$1
scratch=$2
version=$3

fail() {
  echo "package: $*" >&2
  exit 1
}

# Each tool, and the Debian package that has it.
for need in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian appstreamcli:appstream \
  desktop-file-validate:desktop-file-utils man:man-db; do
  if ! command -v "${need%%:*}" >/dev/null 2>&1; then
    echo "package: skipped: ${need%%:*} is missing (install ${need#*:}; scripts/setup --test does)"
    exit 77
  fi
done

# The copy: what git tracks and does not ignore, as a clone has it with this checkout's changes;
# without git, everything but the build folders.
rm -rf "$scratch"
tree=$scratch/uvra-$version
mkdir -p "$tree"
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar -c --null --ignore-failed-read -T - 2>/dev/null) | tar -x -C "$tree"
else
  tar -C "$source" -c --exclude='./build*' --exclude='./obj-*' --exclude=node_modules . |
    tar -x -C "$tree"
fi
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -j4) >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log" >&2
  fail "dpkg-buildpackage could not build the package (all of it in $scratch/build.log)"
fi
debs=("$scratch/uvra_${version}"-*_"$(dpkg --print-architecture)".deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no $(basename "$deb"): the project is $version, debian/changelog says $(
  cd "$tree" && dpkg-parsechangelog -S Version)"
echo "package: built $(basename "$deb"), $(stat -c %s "$deb") bytes"
rm -rf "$tree"  # its build, some 200 MB; the packages stay, to look at or install

# lintian, on the package and its debugging symbols. Informational tags are shown, not failed.
debs=("$scratch"/*.deb)
lintian_log=$scratch/lintian.log
lintian --display-info --show-overrides "${debs[@]}" >"$lintian_log" 2>&1 || true
grep -v '^running with root privileges' "$lintian_log" || true
if grep -qE '^[EW]: ' "$lintian_log"; then
  fail "lintian finds errors or warnings (above)"
fi

root=$scratch/root
dpkg-deb --extract "$deb" "$root"

# Overrides hide a tag only with their reason, a comment, above; and never one of these.
overrides=$root/usr/share/lintian/overrides/uvra
if [ -f "$overrides" ]; then
  awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
       !reason { print "package: an override without its reason: " $0; bad = 1 }
       END { exit bad }' "$overrides" >&2 || fail "every override needs a comment saying why"
  for tag in no-copyright-file no-changelog uncompressed-manual-page \
    package-section-games-but-contains-no-game no-manual-page binary-without-manpage; do
    ! grep -qE "^[^#]*\b$tag\b" "$overrides" || fail "an override hides $tag, which must be mended"
  done
fi

depends=$(dpkg-deb --field "$deb" Depends)
echo "package: Depends: $depends"
for library in libc6 libpng16 libexif12 libimagequant0 libsdl2; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library: '$depends'"
done
[[ $(dpkg-deb --field "$deb" Recommends) == *ffmpeg* ]] || fail "the package does not recommend ffmpeg"

away=$(mktemp -d)
trap 'rm -rf "$away"' EXIT
(cd "$away" && "$root/usr/games/uvra" --headless --key 5000) ||
  fail "the installed uvra, run from an empty folder, exited with $?"
[ -z "$(ls -A "$away")" ] || fail "the installed uvra left files in the folder it ran from"
"$root/usr/games/uvra-pack" --help >/dev/null || fail "the installed uvra-pack --help failed"
# The show opens its window, packs --pictures and writes PNGs and GIFs through the modules beside
# it, which must be there and find their libraries.
for module in "$root"/usr/libexec/uvra/uvra-{window,pictures,recording}.so; do
  [ -f "$module" ] || fail "a module of the show is not beside it: $module"
  ! ldd "$module" | grep -q "not found" || fail "$module lacks a library: $(ldd "$module")"
done

# Every program has its manual page, compressed, and man reads each without a warning.
for program in "$root"/usr/games/* "$root"/usr/bin/*; do
  [ -e "$program" ] || continue
  name=$(basename "$program")
  manuals=("$root"/usr/share/man/man[16]/"$name".[16].gz)
  [ -f "${manuals[0]}" ] || fail "$name has no manual page in usr/share/man/man1 or man6"
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "${manuals[0]}" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $(basename "${manuals[0]}"): $warnings"
done
manual=$root/usr/share/man/man6/uvra.6.gz
[ -f "$manual" ] && [ -f "$root/usr/share/man/man1/uvra-pack.1.gz" ] ||
  fail "the manual pages uvra(6) and uvra-pack(1) are not both there"
zgrep -qF -- '\-\-headless' "$manual" || fail "uvra(6) does not mention --headless"
# help2man makes a hanging paragraph when an option's name runs into its text.
! zgrep -q '^\.HP' "$manual" "$root/usr/share/man/man1/uvra-pack.1.gz" ||
  fail "an option's name runs into its text in a manual page"

entry=$root/usr/share/applications/org.example.uvra.desktop
said=$(desktop-file-validate "$entry" 2>&1) && [ -z "$said" ] ||
  fail "desktop-file-validate: ${said:-it rejects the desktop entry}"
metainfo=$root/usr/share/metainfo/org.example.uvra.metainfo.xml
for check in "validate --pedantic --no-net $metainfo" "validate-tree --pedantic --no-net $root"; do
  # shellcheck disable=SC2086 # the check's words
  said=$(appstreamcli $check 2>&1) || fail "appstreamcli $check: $said"
  ! grep -qE '^[EWIP]: ' <<<"$said" || fail "appstreamcli $check: $said"
done
echo "package: desktop-file-validate and appstreamcli validate --pedantic find nothing"
released=$(grep -oP '<release version="\K[^"]+' "$metainfo" | head -n 1)
[ "$released" = "$version" ] || fail "the metadata's newest release is $released, not $version"
# Each screenshot is one of this tree's pictures, as the project's site serves it.
while read -r url; do
  [[ $url == https://* ]] || fail "a screenshot is not at an https URL: $url"
  path=${url#https://*/}
  [ -f "$source/$path" ] || fail "the screenshot $url is not this tree's $path"
done < <(grep -oP '<image[^>]*>\K[^<]+' "$metainfo")

doc=$root/usr/share/doc/uvra
[ -f "$doc/changelog.Debian.gz" ] && gzip -t "$doc/changelog.Debian.gz" ||
  fail "no changelog.Debian.gz in usr/share/doc/uvra"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" || fail "usr/share/doc/uvra/copyright is not in the DEP-5 format"
# The source, the programs as they link libimagequant, CLI11 compiled in, and the metadata.
for licence in GPL-2+ GPL-3+ BSD-3-clause FSFAP; do
  grep -qx "License: $licence" "$doc/copyright" || fail "the copyright does not give $licence"
done

for size in 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/uvra.png" ] ||
    fail "no ${size}x${size} icon"
done
echo "package: lintian clean; the installed show ran from an empty folder; manuals, entry," \
  "metadata, copyright, changelog and icons are there"
