#!/usr/bin/env bash
# The program with recordings and libfreenect: malformed recordings and record folders are
# refused with a message and exit code 2; libfreenect's own replay library (chosen with
# LD_LIBRARY_PATH, recording with FAKENECT_PATH) drives the live-sensor path and the program
# draws; with the real library and no sensor the program gives its no-sensor message.
# Usage: replay_program.sh <vantolu executable> <shared data folder>
# (VANTOLU_DATA_DIR, when set, names the shared data folder instead.)
set -uo pipefail
exe=$1
data=${VANTOLU_DATA_DIR:-$2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A small valid recording: one depth frame, one tilt reading, one colour frame.
make_recording() {
  mkdir -p "$1"
  { printf 'P5 640 480 65535\n'; head -c 614400 /dev/zero; } >"$1/d-1.000000-0.pgm"
  printf '\0\0\x33\x03\0\0\0\0\0\0\0\0' >"$1/a-1.000000-0.dump"
  { printf 'P6 640 480 255\n'; head -c 921600 /dev/zero; } >"$1/r-1.000000-0.ppm"
  printf 'd-1.000000-0.pgm\na-1.000000-0.dump\nr-1.000000-0.ppm\n' >"$1/INDEX.txt"
}

expect_refusal() {
  local what=$1; shift
  local status=0
  "$exe" "$@" --snapshot "$work/out.png" >/dev/null 2>"$work/err.txt" </dev/null || status=$?
  if [ "$status" -ne 2 ]; then
    fail "$what: exit $status, expected 2"
  elif [ ! -s "$work/err.txt" ] || [ -e "$work/out.png" ]; then
    fail "$what: no message, or a picture written"
  else
    echo "ok: $what -> $(head -n1 "$work/err.txt")"
  fi
}

make_recording "$work/good"
r="$work/bad"
make_recording "$r"; : >"$r/INDEX.txt"
expect_refusal "empty INDEX.txt" --replay "$r"
rm -rf "$r"; make_recording "$r"; rm "$r/a-1.000000-0.dump"
expect_refusal "missing file" --replay "$r"
rm -rf "$r"; make_recording "$r"; truncate -s 600000 "$r/d-1.000000-0.pgm"
expect_refusal "truncated depth frame" --replay "$r"
rm -rf "$r"; make_recording "$r"; { printf 'P6 320 240 255\n'; head -c 230400 /dev/zero; } >"$r/r-1.000000-0.ppm"
expect_refusal "wrong colour header and size" --replay "$r"
rm -rf "$r"; make_recording "$r"; printf '../../etc/passwd\n' >"$r/INDEX.txt"
expect_refusal "a path in the index" --replay "$r"
expect_refusal "a folder that is not a recording" --replay "$work"
expect_refusal "no folder" --replay "$work/nothing"
expect_refusal "--loop without --replay" --demo --loop
expect_refusal "--record into a folder with files" --replay "$work/good" --record "$work/good"

# A recording made by the program replays in the program, and --record of a replay gives a
# recording again.
if "$exe" --replay "$work/good" --record "$work/copy" --snapshot "$work/good.png" --frames 5 \
  --size 64x48 >/dev/null 2>&1 && [ -s "$work/good.png" ] && [ -s "$work/copy/INDEX.txt" ] &&
  "$exe" --replay "$work/copy" --snapshot "$work/copy.png" --frames 5 --size 64x48 >/dev/null 2>&1; then
  echo "ok: replay, record of the replay, replay of that"
else
  fail "replay and record of a replay"
fi

fakenect=/usr/lib/x86_64-linux-gnu/fakenect
desk="$data/real/desk-rgbd"
if [ -e "$fakenect/libfreenect.so.0.5" ] && [ -d "$desk" ]; then
  status=0
  LD_LIBRARY_PATH=$fakenect FAKENECT_PATH=$desk "$exe" --snapshot "$work/live.png" --frames 30 \
    --size 320x240 >"$work/live.out" 2>&1 </dev/null || status=$?
  if [ "$status" -eq 0 ] && [ -s "$work/live.png" ]; then
    echo "ok: libfreenect's replay library drives the live source and the program draws"
  else
    fail "live source under fakenect: exit $status: $(tail -n3 "$work/live.out")"
  fi
else
  echo "skipped: no fakenect library or no desk-rgbd recording"
fi

# The real library with no sensor attached: the no-sensor message.
status=0
"$exe" --snapshot "$work/none.png" --frames 2 --size 64x48 >/dev/null 2>"$work/none.err" \
  </dev/null || status=$?
if grep -q "Kinectが接続されていません" "$work/none.err"; then
  echo "ok: no sensor -> $(grep -m1 Kinect "$work/none.err")"
else
  fail "no sensor: exit $status: $(head -n3 "$work/none.err")"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
