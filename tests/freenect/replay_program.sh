#!/usr/bin/env bash
# The program with recordings and libfreenect: malformed recordings (an escape byte in the
# index printed escaped, an index too large to check) and record folders are refused with a
# message and exit code 2; a replay without --loop ends and a snapshot run draws its last
# picture; a stop signal ends a looping replay whose times run backwards within a second; libfreenect's own replay library (chosen with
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
rm -rf "$r"; make_recording "$r"; printf 'd-1.0-0.pgm\n\033]0;owned\007\033[2J\n' >"$r/INDEX.txt"
expect_refusal "escape bytes in the index" --replay "$r"
if grep -q $'\033' "$work/err.txt" || ! grep -qF '\x1B]0;owned\x07\x1B[2J' "$work/err.txt"; then
  fail "escape bytes in the index were not printed escaped: $(cat -v "$work/err.txt")"
fi
rm -rf "$r"; make_recording "$r"; truncate -s $((16 * 1024 * 1024 + 1)) "$r/INDEX.txt"
expect_refusal "INDEX.txt over 16 MB" --replay "$r"
grep -q "larger than 16 MB" "$work/err.txt" || fail "INDEX.txt over 16 MB: $(cat "$work/err.txt")"
rm -rf "$r"; make_recording "$r"; head -c 1000001 /dev/zero | tr '\0' '\n' >"$r/INDEX.txt"
expect_refusal "INDEX.txt of more than a million lines" --replay "$r"
grep -q "more than 1000000 lines" "$work/err.txt" || fail "a million lines: $(cat "$work/err.txt")"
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

# Three colour frames 0.1 s apart, red, green, blue: 300 pictures (10 s) later a replay
# without --loop still shows the blue one, and a recording of it holds each frame once (it
# ended, it did not start over).
# solid_ppm R G B FILE: a colour frame of one colour (octal byte values).
solid_ppm() {
  printf "\\$1\\$2\\$3" >"$work/px"
  for _ in $(seq 19); do cat "$work/px" "$work/px" >"$work/px2" && mv "$work/px2" "$work/px"; done
  { printf 'P6 640 480 255\n'; head -c 921600 "$work/px"; } >"$4"
}
r="$work/rgb"
mkdir -p "$r"
: >"$r/INDEX.txt"
for k in 0 1 2; do
  { printf 'P5 640 480 65535\n'; head -c 614400 /dev/zero; } >"$r/d-1.${k}-$k.pgm"
  printf 'd-1.%s-%s.pgm\nr-1.%s01-%s.ppm\n' $k $k $k $k >>"$r/INDEX.txt"
done
solid_ppm 377 000 000 "$r/r-1.001-0.ppm"
solid_ppm 000 377 000 "$r/r-1.101-1.ppm"
solid_ppm 000 000 377 "$r/r-1.201-2.ppm"
status=0
"$exe" --replay "$r" --record "$work/endcopy" --snapshot "$work/end.png" --frames 300 \
  --size 64x48 >/dev/null 2>"$work/end.err" </dev/null || status=$?
copied=$(grep -c . "$work/endcopy/INDEX.txt" 2>/dev/null)
pixel=$(/usr/bin/convert "$work/end.png" -format '%[fx:int(255*p{32,40}.r)],%[fx:int(255*p{32,40}.g)],%[fx:int(255*p{32,40}.b)]' info: 2>/dev/null)
if [ "$status" -eq 0 ] && [ "$pixel" = "0,0,255" ] && [ "$copied" = 6 ]; then
  echo "ok: a replay without --loop ends and the snapshot shows its last picture"
else
  fail "replay end: exit $status, picture $pixel (expected 0,0,255), $copied frames recorded" \
    "(expected 6): $(head -n2 "$work/end.err")"
fi

# Times running backwards, looped: the replay keeps moving and SIGTERM ends it within a second.
r="$work/backwards"
make_recording "$r"
for s in 5 3 1; do cp "$r/d-1.000000-0.pgm" "$r/d-$s.0-$s.pgm"; done
printf 'd-5.0-5.pgm\nd-3.0-3.pgm\nd-1.0-1.pgm\n' >"$r/INDEX.txt"
"$exe" --replay "$r" --loop --record "$work/backcopy" --snapshot "$work/back.png" \
  --frames 100000 --size 64x48 >/dev/null 2>"$work/back.err" </dev/null &
pid=$!
# Signalled once the loop has gone round twice (its recording holds six frames), not while
# the program still starts.
for _ in $(seq 600); do
  lines=$(grep -c . "$work/backcopy/INDEX.txt" 2>/dev/null)
  [ "${lines:-0}" -ge 6 ] && break
  sleep 0.1
done
start=$(date +%s%N)
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
took=$((($(date +%s%N) - start) / 1000000))
if [ "$status" -eq 143 ] && [ "$took" -le 1000 ]; then
  echo "ok: SIGTERM ends a looping replay running backwards in $took ms"
else
  fail "SIGTERM during a backwards loop: status $status after $took ms: $(head -n2 "$work/back.err")"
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
