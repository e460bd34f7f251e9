#!/usr/bin/env bash
# The program's refusals and exit statuses on the real executable. Bad options, unreadable or
# invalid scene files, no display and a vanished working directory: a message on standard
# error and status 2, nothing written (no snapshot, no measurement log, no setup.ini).
# Output that cannot be written: status 3. No picture drawn: status 1. Also: a snapshot run
# leaves setup.ini as it was, shows progress only on a terminal, and a stop signal ends it
# after its tear-down by that same signal.
# Usage: cli_errors.sh <vantolu executable>
set -uo pipefail
exe=$1
work=$(mktemp -d)
trap 'cd /; rm -rf "$work"' EXIT
cp "$exe" "$work/vantolu"
cp -r "$(dirname "$exe")/image" "$work/image" 2>/dev/null || true
printf '{ "people": [ { "height_cm": 170, ' >"$work/broken.json"
printf '{ "sensor_height_cm": -3, "people": [] }' >"$work/range.json"
printf '{ "noise": true, "noise": false }' >"$work/twice.json"
printf '{ "\\u001b]0;owned\\u0007\\u001b[2J": 1 }' >"$work/escape.json"
mkdir "$work/folder.json"
# A face photo whose PNG header claims 40000 x 40000 pixels.
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x9c\x40\x00\x00\x9c\x40\x08\x02\x00\x00\x00\xde\x6e\x99\x52' \
  >"$work/huge.png"
printf '{ "people": [ { "height_cm": 170, "path": [ { "t": 0, "x": 0, "z": 2 } ], "face_photo": "huge.png" } ] }' \
  >"$work/photo.json"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS PATTERN ARGS...: vantolu ARGS, run in $work with the environment changes of
# run_env, exits with STATUS and says PATTERN on standard error; it leaves no snapshot
# out.png, no log m.csv and no setup.ini.
run_env=(env)
expect() {
  local want=$1 pattern=$2 err="$work/err.txt" status=0
  shift 2
  rm -f "$work/out.png" "$work/m.csv" "$work/setup.ini"
  (cd "$work" && "${run_env[@]}" "$work/vantolu" "$@" >/dev/null 2>"$err" </dev/null) ||
    status=$?
  if [ "$status" -ne "$want" ]; then
    fail "vantolu $* exited with $status, expected $want ($(head -n1 "$err"))"
  elif ! grep -q -- "$pattern" "$err"; then
    fail "vantolu $* did not say \"$pattern\": $(head -n1 "$err")"
  elif [ -e "$work/out.png" ] || [ -e "$work/m.csv" ] || [ -e "$work/setup.ini" ]; then
    fail "vantolu $* wrote a file"
  else
    echo "ok: vantolu $* -> $status: $(head -n1 "$err")"
  fi
}

# The usual output options after the arguments under test.
expect_refusal() {
  expect 2 vantolu "$@" --snapshot "$work/out.png" --measurements "$work/m.csv"
}

expect_refusal --bogus
expect_refusal --scene "$work/missing.json"
expect_refusal --scene "$work/broken.json"
expect_refusal --scene "$work/range.json"
expect_refusal --demo --frames 0
expect_refusal --demo --size 640
expect_refusal --scene "$work/folder.json"
expect 2 "is a folder" --scene "$work/folder.json" --snapshot out.png
expect 2 'duplicate key "noise"' --scene "$work/twice.json" --snapshot out.png
expect 2 "face photo $work/huge.png: the picture is larger than 4096 x 4096" \
  --scene "$work/photo.json" --snapshot out.png
expect 2 "same file" --demo --snapshot out.png --measurements ./out.png
# Text from a file is printed with its control characters escaped.
expect 2 'unknown key "\\x1B\]0;owned\\x07\\x1B\[2J"' --scene "$work/escape.json" --snapshot out.png
grep -q $'\x1b' "$work/err.txt" && fail "a raw escape byte from a scene file was printed"

# Without a display the window cannot open; the snapshot mode is pointed to.
run_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
expect 2 "no display.*--snapshot FILE.png" --demo --measurements m.csv
# A display that names no server: one line naming it and the snapshot mode, status 2 (Qt
# would abort).
run_env=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:77)
expect 2 "no display could be opened (DISPLAY=:77); --snapshot FILE.png" --demo --measurements m.csv
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "DISPLAY=:77 said more than one line"
run_env=(env)

# Started in a folder that has been removed, relative file names cannot be resolved.
mkdir "$work/gone"
(
  cd "$work/gone" && rmdir "$work/gone"
  status=0
  "$work/vantolu" --demo --snapshot shot.png 2>"$work/err.txt" || status=$?
  [ "$status" -eq 2 ] && grep -q "cannot be found" "$work/err.txt"
) && echo "ok: a removed working directory -> 2: $(head -n1 "$work/err.txt")" ||
  fail "a removed working directory: $(head -n1 "$work/err.txt")"

# Output refused or failing: status 3, and what lay at the place is left as it was.
ln -s "$work/target.png" "$work/link.png"
echo kept >"$work/target.png"
mkfifo "$work/fifo.png"
# A device node of our own (a copy of /dev/full): a failing program must not replace a real
# one.
if mknod "$work/full.png" c 1 7 2>/dev/null; then
  expect 3 "device" --demo --frames 2 --size 64x48 --snapshot full.png
  [ -c "$work/full.png" ] || fail "the device node was replaced"
else
  echo "skipped: no device node can be made here (not root)"
fi
expect 3 "symbolic link" --demo --frames 2 --size 64x48 --snapshot link.png
expect 3 "FIFO" --demo --frames 2 --size 64x48 --snapshot fifo.png
expect 3 "No space left" --demo --frames 2 --size 64x48 --snapshot out.png \
  --measurements /dev/full
[ -L "$work/link.png" ] && [ "$(cat "$work/target.png")" = kept ] && [ -p "$work/fifo.png" ] ||
  fail "a refused snapshot place was changed"

# No picture drawn (no sensor on this machine): status 1.
expect 1 "no picture was drawn" --snapshot out.png --frames 2 --size 64x48

# Relative paths name files where the program was started, not where it lives.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && "$work/vantolu" --demo --snapshot shot.png --frames 2 --size 64x48 \
  --measurements m.csv 2>/dev/null) || fail "snapshot with relative paths"
if [ -s "$work/elsewhere/shot.png" ] && [ -s "$work/elsewhere/m.csv" ]; then
  echo "ok: relative --snapshot and --measurements land in the starting directory"
else
  fail "relative paths were not written in the starting directory"
fi

# A snapshot run's --height is for that run: setup.ini stays absent, or as it was.
rm -f "$work/setup.ini"
"$work/vantolu" --demo --snapshot "$work/shot.png" --frames 2 --size 64x48 --height 120 \
  2>/dev/null || fail "snapshot with --height"
[ -e "$work/setup.ini" ] && fail "a snapshot run created setup.ini"
printf '[KINECT]\r\nHEIGHT=90\r\n' >"$work/setup.ini"
cp "$work/setup.ini" "$work/setup.before"
"$work/vantolu" --demo --snapshot "$work/shot.png" --frames 2 --size 64x48 --height 120 \
  2>/dev/null || fail "snapshot with --height"
cmp -s "$work/setup.ini" "$work/setup.before" && echo "ok: a snapshot run leaves setup.ini" ||
  fail "a snapshot run changed setup.ini: $(cat "$work/setup.ini")"
rm -f "$work/setup.ini"

# Progress: a line on a terminal, nothing otherwise.
"$work/vantolu" --demo --snapshot "$work/shot.png" --frames 3 --size 64x48 2>"$work/err.txt" ||
  fail "snapshot run"
[ -s "$work/err.txt" ] && fail "a snapshot run wrote to a standard error that is no terminal"
# Long enough (over a second) for the line, updated four times a second, to show on a fast machine.
script -qec "'$work/vantolu' --demo --snapshot '$work/shot.png' --frames 600 --size 64x48" \
  /dev/null </dev/null >"$work/tty.txt" 2>&1 || fail "snapshot run on a terminal"
grep -q "picture [0-9]* of 600, about [0-9]* s left" "$work/tty.txt" &&
  echo "ok: progress on a terminal: $(tr '\r\033' '\n\n' <"$work/tty.txt" | grep -m1 left)" ||
  fail "no progress line on a terminal: $(tr '\r' '\n' <"$work/tty.txt" | head -n3)"

# A stop signal: the run tears down, says so, and ends by that signal.
rm -f "$work/out.png"
"$work/vantolu" --demo --snapshot "$work/out.png" --frames 100000 --size 64x48 \
  2>"$work/err.txt" &
pid=$!
sleep 1
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -eq 143 ] && grep -q "stopped by signal 15" "$work/err.txt" &&
  [ ! -e "$work/out.png" ]; then
  echo "ok: SIGTERM during a snapshot run -> $(head -n1 "$work/err.txt")"
else
  fail "SIGTERM during a snapshot run: status $status, $(head -n1 "$work/err.txt")"
fi

"$work/vantolu" --help | grep -q -- "--fullscreen" || fail "--help"
"$work/vantolu" --version | grep -q "1.0" || fail "--version"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
