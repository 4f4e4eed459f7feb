#!/usr/bin/env bash
# check_install.sh BUILD_DIR DRAWING: installs the build into a temporary
# prefix and checks what a desktop reads of it: the program and its
# configuration files, the desktop entry (desktop-file-validate, and its Exec
# and Icon), the activation file, the icons, and the MIME package, which
# update-mime-database compiles and xdg-mime then asks about a drawing.
set -euo pipefail
build=$1
drawing=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A space in the prefix: the Exec lines must quote the program's path.
prefix="$work/a prefix"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }

for f in bin/tessaly bin/tessaly-thumbnailer bin/ZTDEF.INI bin/ZTCMD.INI bin/DXFHEAD.SYS \
  "bin/Wizard/greeting card 1.tsy" bin/Wizard/clown.tsy bin/Wizard/certificate.tsy \
  bin/Wizard/ring.wmf \
  share/applications/tessaly.desktop share/mime/packages/tessaly.xml \
  share/thumbnailers/tessaly.thumbnailer \
  share/dbus-1/services/org.tessaly.Tessaly.service \
  share/icons/hicolor/scalable/apps/tessaly.svg; do
  [[ -f "$prefix/$f" ]] || fail "not installed: $f"
done
[[ -x "$prefix/bin/tessaly" ]] || fail "bin/tessaly is not executable"

# Each PNG is the size its folder says.
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/tessaly.png"
  if [[ ! -f "$png" ]]; then
    fail "not installed: $png"
  elif [[ $(identify -format '%wx%h' "$png") != "${size}x${size}" ]]; then
    fail "$png is $(identify -format '%wx%h' "$png"), not ${size}x${size}"
  fi
done
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
  "$prefix/share/icons/hicolor/scalable/apps/tessaly.svg" || fail "the SVG icon is not well-formed"

entry="$prefix/share/applications/tessaly.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects tessaly.desktop"
grep -qx 'Exec="'"$prefix"'/bin/tessaly" %f' "$entry" ||
  fail "the entry does not start the installed program: $(grep '^Exec=' "$entry")"
grep -qx 'Icon=tessaly' "$entry" || fail "the entry names another icon"
grep -qx 'MimeType=application/x-tessaly;' "$entry" || fail "the entry opens other types"
service="$prefix/share/dbus-1/services/org.tessaly.Tessaly.service"
grep -qx 'Exec="'"$prefix"'/bin/tessaly" -Embedding' "$service" ||
  fail "the activation file does not start the installed program: $(grep '^Exec=' "$service")"

# The thumbnailer entry names the installed thumbnailer for the drawings'
# type. desktop-file-validate refuses every thumbnailer entry (its first
# group is no "Desktop Entry"), so its lines are read here, and its Exec line
# is run as a file manager runs it: the field codes filled in, split as a
# shell splits it.
thumbnailer="$prefix/share/thumbnailers/tessaly.thumbnailer"
[[ $(head -n 1 "$thumbnailer") == '[Thumbnailer Entry]' ]] || fail "the thumbnailer entry has no [Thumbnailer Entry] group"
grep -qx "TryExec=$prefix/bin/tessaly-thumbnailer" "$thumbnailer" ||
  fail "the thumbnailer entry tries another program: $(grep '^TryExec=' "$thumbnailer")"
grep -qx 'Exec="'"$prefix"'/bin/tessaly-thumbnailer" -s %s %i %o' "$thumbnailer" ||
  fail "the thumbnailer entry does not start the installed thumbnailer: $(grep '^Exec=' "$thumbnailer")"
grep -qx 'MimeType=application/x-tessaly;' "$thumbnailer" || fail "the thumbnailer entry is for other types"
thumbnail() { # SIZE INPUT OUTPUT: the entry's Exec line, run
  python3 - "$thumbnailer" "$1" "$2" "$3" <<'PY'
import shlex, subprocess, sys
entry, size, given, out = sys.argv[1:]
line = next(l for l in open(entry) if l.startswith("Exec="))[len("Exec="):].strip()
words = [w.replace("%s", size).replace("%i", given).replace("%o", out).replace("%%", "%")
         for w in shlex.split(line)]
sys.exit(subprocess.run(words).returncode)
PY
}
# The drawing's preview is 120 by 120 pixels: a larger size keeps it, a
# smaller one scales it down.
for size in 256:120x120 64:64x64; do
  rm -f "$work/thumbnail.png"
  if ! thumbnail "${size%%:*}" "$drawing" "$work/thumbnail.png"; then
    fail "the thumbnailer failed at size ${size%%:*}"
  elif [[ $(identify -format '%m %wx%h' "$work/thumbnail.png") != "PNG ${size#*:}" ]]; then
    fail "the thumbnail at size ${size%%:*} is $(identify -format '%m %wx%h' "$work/thumbnail.png")"
  fi
done
# A file with no preview (no drawing; a drawing cut short) gets no picture.
printf 'not a drawing' >"$work/text.tsy"
head -c 4096 "$drawing" >"$work/cut.tsy"
for bad in text.tsy cut.tsy; do
  rm -f "$work/thumbnail.png"
  if thumbnail 128 "$work/$bad" "$work/thumbnail.png" 2>/dev/null; then
    fail "the thumbnailer made a picture of $bad"
  fi
  [[ ! -e "$work/thumbnail.png" ]] || fail "the thumbnailer left a file for $bad"
done

# cmake --install brought the database up to date; do it again as a user
# would, and ask as a desktop asks (gio, through xdg-mime).
update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
[[ -f "$prefix/share/mime/mime.cache" ]] || fail "no mime.cache"
cp "$drawing" "$work/plan.tsy"
cp "$drawing" "$work/plan"
query() {
  XDG_DATA_HOME="$work/no-data" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME \
    xdg-mime query filetype "$1"
}
[[ $(query "$work/plan.tsy") == application/x-tessaly ]] ||
  fail "plan.tsy is $(query "$work/plan.tsy")"
# Without the name, a compound file is any program's.
[[ $(query "$work/plan") == application/x-ole-storage ]] ||
  fail "an unnamed compound file is $(query "$work/plan")"
# Without our package the drawing is not ours: the answer above came from it.
other=$(XDG_DATA_HOME="$work/no-data" XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME \
  xdg-mime query filetype "$work/plan.tsy")
[[ $other != application/x-tessaly ]] || fail "the system already knew application/x-tessaly"

if ((failures > 0)); then
  exit 1
fi
echo "install: every check passed"
