#!/usr/bin/env bash
# The Debian package, as scripts/package makes it from this build folder: its files, its
# dependencies (found by dpkg-shlibdeps), the menu entry and manual page, lintian (skipped with
# a message where lintian is absent), and the installed layout: unpacked into a scratch root,
# the program finds its images in ../share/vantolu/image and keeps setup.ini under
# XDG_CONFIG_HOME, not beside itself (tests/gui/run_vantolu.sh unattended, under Xvfb).
# Usage: check_package.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in help2man dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
cmake --build "$build" --target vantolu vantolu_package_files >/dev/null
rm -f "$build"/package/vantolu_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$build"/package/vantolu_*_amd64.deb)
version=$(grep -m1 -oE 'project\(Vantolu VERSION [0-9.]+' "$source_dir/CMakeLists.txt" | awk '{print $3}')
[ "$(basename "$deb")" = "vantolu_${version}_amd64.deb" ] || fail "named $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for path in ./usr/bin/vantolu ./usr/share/applications/vantolu.desktop \
  ./usr/share/icons/hicolor/64x64/apps/vantolu.png ./usr/share/man/man1/vantolu.1.gz \
  ./usr/share/doc/vantolu/copyright ./usr/share/doc/vantolu/changelog.gz \
  ./usr/share/vantolu/image/icon.png ./usr/share/vantolu/image/cm1.png \
  ./usr/share/vantolu/image/cm2.png; do
  grep -Fxq "$path" "$work/files" || fail "the package lacks $path"
done
digits=$(grep -cE '^\./usr/share/vantolu/image/num[01][0-9]\.png$' "$work/files")
[ "$digits" -eq 20 ] || fail "the package holds $digits digit images, not 20"
echo "ok: $(wc -l <"$work/files") entries, the program, 23 images, menu entry, icon, manual"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libfreenect0.5 libpng16-16 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

dpkg-deb -x "$deb" "$work/root"
grep -q '^Name\[ja\]=身長計測' "$work/root/usr/share/applications/vantolu.desktop" ||
  fail "the menu entry has no Japanese name"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/vantolu.desktop" ||
    fail "desktop-file-validate"
fi
zcat "$work/root/usr/share/man/man1/vantolu.1.gz" | grep -q -- 'calibrate' ||
  fail "the manual page does not describe --calibrate"
file "$work/root/usr/bin/vantolu" | grep -q ', stripped' || fail "the program is not stripped"
echo "ok: menu entry, manual page and a stripped program"

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"
  echo "ok: lintian reports no errors"
else
  echo "SKIP: lintian is not installed (scripts/setup installs it); the package was not linted"
fi

# Installed layout, headless: the images are found, nothing is written beside the program.
export XDG_CONFIG_HOME="$work/config"
"$work/root/usr/bin/vantolu" --demo --snapshot "$work/shot.png" --frames 2 --size 64x48 \
  2>"$work/err.txt" || { cat "$work/err.txt"; fail "the installed program's snapshot run"; }
! grep -q "画像フォルダ" "$work/err.txt" || fail "the installed program did not find its images"
[ ! -e "$work/root/usr/bin/setup.ini" ] || fail "setup.ini was written beside the program"
# And in a window: the unattended start writes setup.ini into the configuration folder.
VANTOLU_INSTALLED_ROOT="$work/root" "$source_dir/tests/gui/run_vantolu.sh" unattended \
  "$build/vantolu" || fail "the installed program in a window"
echo "PASS"
