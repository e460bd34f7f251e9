#!/usr/bin/env bash
# Runs the real vantolu executable on a private X server and plays the operator:
#   demo      "vantolu --demo" with solid-colour test digits: Enter in the height dialog; the
#             main window must show a height readout (a logged measurement, and digit colours
#             in a screenshot of the window); then the About box from its context menu, then
#             Esc; setup.ini must hold the confirmed height.
#   nosensor  "vantolu" without a sensor: Enter in the height dialog; the start-up messages
#             are answered with Enter and the window then closes itself.
#   cancel    Esc in the height dialog; exactly the closing message box, then the program
#             ends and setup.ini still receives the loaded height.
#   sigterm   "vantolu --demo": 120 typed into the height dialog, then SIGTERM while the About
#             box is open: the normal tear-down writes HEIGHT=120.000000, then the process
#             ends by SIGTERM.
#   replay    "vantolu --replay REC --loop --height=120" over a recording whose times run
#             backwards: once its picture is drawn, SIGTERM ends the program within a second,
#             after the normal tear-down (setup.ini holds 120).
#   sighup    SIGHUP while the height dialog is open: no message box waits for an answer;
#             setup.ini receives the loaded height, then the process ends by SIGHUP.
#   unattended "vantolu --demo --height=120 --fullscreen --measurements=FILE", installed as a
#             package installs it (usr/bin, usr/share/vantolu/image, setup.ini under
#             XDG_CONFIG_HOME): no height dialog; the main window covers the screen, F11 makes
#             it a window and F11 again full screen; heights are drawn with the installed
#             images; Esc ends it and the configuration folder's setup.ini holds 120. With
#             VANTOLU_INSTALLED_ROOT set, the program installed there is run instead of a copy.
# The exit status is 0 after a normal end or a cancelled height dialog, 1 when the sensor
# could not be opened.
# Usage: run_vantolu.sh demo|nosensor|cancel|sigterm|sighup|replay|unattended <vantolu executable>
#        [screenshot directory]
set -euo pipefail

mode=$1
exe=$2
shots=${3:-}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fi
  # Wait for the X server to be gone, so the next run cannot meet its display half shut.
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  local name
  for name in app xvfb; do
    if [ -s "$work/$name.log" ]; then
      echo "--- $name output ---" >&2
      cat "$work/$name.log" >&2
    fi
  done
  exit 1
}

# setup.ini is written beside the executable: run a private copy, with its image folder.
program="$work/vantolu"
images="$work/image"
settings="$work/setup.ini"
if [ "$mode" = unattended ]; then
  if [ -n "${VANTOLU_INSTALLED_ROOT:-}" ]; then
    program="$VANTOLU_INSTALLED_ROOT/usr/bin/vantolu"
  else
    program="$work/root/usr/bin/vantolu"
    mkdir -p "$work/root/usr/bin" "$work/root/usr/share/vantolu"
    cp "$exe" "$program"
    cp -r "$(dirname "$exe")/image" "$work/root/usr/share/vantolu/image"
  fi
  export XDG_CONFIG_HOME="$work/config"
  settings="$XDG_CONFIG_HOME/vantolu/setup.ini"
else
  cp "$exe" "$program"
  mkdir -p "$images"
fi
args=()
if [ "$mode" = unattended ]; then
  args=(--demo --height=120 --fullscreen "--measurements=$work/log.csv")
elif [ "$mode" = demo ]; then
  # Test digits of one exact colour each (set 0 red-magenta, set 1 green), so a screenshot
  # tells a drawn digit from the camera picture.
  for set in 0 1; do
    for digit in 0 1 2 3 4 5 6 7 8 9; do
      if [ "$set" = 0 ]; then colour="rgb(255,0,$((10 * digit + 5)))"; else colour="rgb(0,255,$((10 * digit + 5)))"; fi
      /usr/bin/convert -size 40x60 "xc:$colour" "PNG24:$work/image/num$set$digit.png"
    done
    /usr/bin/convert -size 40x60 "xc:rgb(255,255,$((set + 1)))" "PNG24:$work/image/cm$((set + 1)).png"
  done
  args=(--demo --measurements "$work/log.csv")
else
  cp "$(dirname "$exe")"/image/*.png "$work/image/" 2>/dev/null || true
  [ "$mode" = sigterm ] && args=(--demo)
fi
if [ "$mode" = replay ]; then
  # Three depth and colour frames whose times run backwards (5, 3, 1 s); every colour frame is
  # rgb(40,200,90).
  rec="$work/rec"
  mkdir -p "$rec"
  printf '\050\310\132' >"$work/px"
  for _ in $(seq 19); do cat "$work/px" "$work/px" >"$work/px2" && mv "$work/px2" "$work/px"; done
  : >"$rec/INDEX.txt"
  for t in 5 3 1; do
    { printf 'P5 640 480 65535\n'; head -c 614400 /dev/zero; } >"$rec/d-$t.0-$t.pgm"
    { printf 'P6 640 480 255\n'; head -c 921600 "$work/px"; } >"$rec/r-$t.01-$t.ppm"
    printf 'd-%s.0-%s.pgm\nr-%s.01-%s.ppm\n' $t $t $t $t >>"$rec/INDEX.txt"
  done
  args=(--replay "$rec" --loop --height=120)
fi

# A private X server on a display number of its own. Two runs at once may try the same
# number: the loser's Xvfb exits ("server already running"), and the next number is tried.
x_ready=""
for attempt in $(seq 20); do
  number=$((100 + (RANDOM % 800)))
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 100); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if xdotool getmouselocation >/dev/null 2>&1; then
      x_ready=1
      break
    fi
    sleep 0.05
  done
  # Answering is not enough: the server must be ours, still running a moment later (a
  # server that lost the number exits at once).
  sleep 0.2
  if [ -n "$x_ready" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    break
  fi
  x_ready=""
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$x_ready" ] || fail "no private X server could be started"

# The visible top-level window whose title is exactly $1 (xdotool matches without regard to
# case, and the canvas inside the main window is a window of its own).
find_window() {
  local id
  for id in $(xdotool search --maxdepth 1 --onlyvisible --name "^$1\$" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

wait_for_window() {
  local id
  for _ in $(seq 100); do
    if id=$(find_window "$1"); then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "no window \"$1\" within 10 s"
}

wait_until_gone() {
  for _ in $(seq 50); do
    find_window "$1" >/dev/null || return 0
    sleep 0.1
  done
  fail "window \"$1\" still open"
}

# Presses a key in the given window (there is no window manager to give it the focus).
press() {
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}

# Screenshots of this mode go to their own folder, fresh for each run.
if [ -n "$shots" ]; then
  shots="$shots/$mode"
  rm -rf "$shots"
fi

screenshot() {
  if [ -n "$shots" ] && [ -x /usr/bin/import ]; then
    mkdir -p "$shots"
    sleep 0.3  # let the window finish painting
    /usr/bin/import -window "$1" "$shots/$2.png"
  fi
}

# Opens the About box through the main window's context menu (the item is last, with
# mnemonic A) and screenshots it.
open_about() {
  local main=$1 about=""
  xdotool mousemove --window "$main" 100 100
  for _ in 1 2 3; do
    xdotool click 3
    sleep 0.3
    xdotool key a
    if about=$(for _ in $(seq 20); do find_window "バージョン情報 Meziro" && break; sleep 0.1; done); then
      [ -n "$about" ] && break
    fi
  done
  [ -n "$about" ] || fail "the About box did not open from the context menu"
  screenshot "$about" about_box
  # The picture stands still while the About box is open; where the menu lay (left of the
  # box) it must show the picture again, not the menu's white.
  /usr/bin/import -window "$main" "$work/under_about.png"
  local menu_white
  menu_white=$(/usr/bin/convert "$work/under_about.png" -crop 25x100+104+104 -depth 8 txt:- |
    grep -c ' #FFFFFF ' || true)
  echo "white menu pixels left on the picture: $menu_white of 2500"
  [ "$menu_white" -lt 250 ] || fail "the closed context menu left its trace on the picture"
}

# Ends the About box with Enter, then the program with Esc.
close_about_and_main() {
  local main=$1 about
  about=$(find_window "バージョン情報 Meziro") || fail "the About box is not open"
  press "$about" Return
  wait_until_gone "バージョン情報 Meziro"
  press "$main" Escape
}

# In a sanitizer build the program's own leaks are checked by the unit tests; the graphics
# and font libraries a real window loads keep allocations to the end, so leak checking is
# off for this run (every other AddressSanitizer check stays on).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd / && exec "$program" "${args[@]}" >"$work/app.log" 2>&1) &
app_pid=$!

if [ "$mode" != unattended ] && [ "$mode" != replay ]; then
  height=$(wait_for_window "高さ入力")
  screenshot "$height" height_dialog
fi

# The width and height of a window, as "WxH".
window_size() {
  xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'
}

# Waits until the window has the given size.
wait_for_size() {
  local size=""
  for _ in $(seq 50); do
    size=$(window_size "$1")
    [ "$size" = "$2" ] && return 0
    sleep 0.1
  done
  fail "the window is $size, expected $2"
}

# Waits for at least $1 rows in the measurement log.
wait_for_readouts() {
  local rows=0
  for _ in $(seq 200); do
    rows=$(($(wc -l <"$work/log.csv") - 1))
    [ "$rows" -ge "$1" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the demo ran"
    sleep 0.1
  done
  fail "no height readout was drawn within 20 s"
}

case "$mode" in
  demo)
    press "$height" Return
    wait_until_gone "高さ入力"
    main=$(wait_for_window "Vantolu")
    # The demo's people stand facing the sensor from about 5 s on.
    rows=0
    for _ in $(seq 200); do
      rows=$(($(wc -l <"$work/log.csv") - 1))
      [ "$rows" -ge 20 ] && break
      kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the demo ran"
      sleep 0.1
    done
    [ "$rows" -ge 20 ] || fail "no height readout was drawn within 20 s"
    /usr/bin/import -window "$main" "$work/main.png"
    [ -z "$shots" ] || { mkdir -p "$shots"; cp "$work/main.png" "$shots/main_window.png"; }
    digit_pixels=$(/usr/bin/convert "$work/main.png" -depth 8 txt:- |
      grep -cE 'srgb\((255,0,(5|15|25|35|45|55|65|75|85|95)|0,255,(5|15|25|35|45|55|65|75|85|95))\)' || true)
    echo "readouts logged: $rows; digit pixels in the window: $digit_pixels"
    [ "$digit_pixels" -ge 100 ] || fail "the main window shows no digit sprite"
    open_about "$main"
    close_about_and_main "$main"
    ;;
  unattended)
    main=$(wait_for_window "Vantolu")
    find_window "高さ入力" >/dev/null && fail "the height dialog was shown despite --height"
    wait_for_size "$main" 1024x768
    # A message box (captioned "vantolu") would say that the images were not found.
    find_window "vantolu" >/dev/null && fail "a message box opened at start"
    wait_for_readouts 5
    # Measured with 120 cm instead of the demo's 75.5: the adult (172 cm) reads about 216.
    tallest=$(tail -n +2 "$work/log.csv" | cut -d, -f7 | sort -n | tail -1)
    echo "tallest readout with --height=120: $tallest cm"
    [ "$tallest" -ge 212 ] && [ "$tallest" -le 220 ] || fail "the readouts do not use 120 cm"
    press "$main" F11
    for _ in $(seq 50); do
      [ "$(window_size "$main")" != 1024x768 ] && break
      sleep 0.1
    done
    windowed=$(window_size "$main")
    echo "full screen 1024x768, after F11 $windowed"
    [ "$windowed" != 1024x768 ] || fail "F11 did not leave full screen"
    screenshot "$main" windowed
    press "$main" F11
    wait_for_size "$main" 1024x768
    press "$main" Escape
    ;;
  sigterm)
    # The field is the third tab stop (OK, Cancel, field); Tab selects its text.
    press "$height" Tab
    xdotool key Tab
    xdotool type 120
    xdotool key Return
    wait_until_gone "高さ入力"
    main=$(wait_for_window "Vantolu")
    sleep 1
    open_about "$main"
    kill -TERM "$app_pid"
    ;;
  replay)
    main=$(wait_for_window "Vantolu")
    # Start-up (the face model loads) is over once the recording's picture is drawn.
    drawn=0
    for _ in $(seq 300); do
      if /usr/bin/import -window "$main" "$work/main.png" 2>/dev/null; then
        drawn=$(/usr/bin/convert "$work/main.png" -depth 8 txt:- | grep -c 'srgb(40,200,90)' || true)
      fi
      [ "$drawn" -ge 1000 ] && break
      kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the replay ran"
      sleep 0.1
    done
    [ "$drawn" -ge 1000 ] || fail "the recording's picture was not drawn within 30 s"
    sleep 1
    start=$(date +%s%N)
    kill -TERM "$app_pid"
    for _ in $(seq 500); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.01
    done
    took=$((($(date +%s%N) - start) / 1000000))
    echo "SIGTERM while a replay with backward times loops: the program ended after $took ms"
    [ "$took" -le 1000 ] || fail "SIGTERM took $took ms to end the replay"
    ;;
  sighup)
    kill -HUP "$app_pid"
    ;;
  nosensor)
    press "$height" Return
    wait_until_gone "高さ入力"
    # Answer each message box (captioned with the executable's name) with Enter until the
    # program has ended.
    messages=0
    for _ in $(seq 100); do
      if message=$(find_window "vantolu"); then
        screenshot "$message" "startup_message_$messages"
        press "$message" Return
        messages=$((messages + 1))
      elif ! kill -0 "$app_pid" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    [ "$messages" -eq 2 ] || fail "expected the two sensor messages, answered $messages"
    ;;
  cancel)
    press "$height" Escape
    # The message box is captioned with the executable's file name.
    message=$(wait_for_window "vantolu")
    screenshot "$message" exit_message
    press "$message" Return
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac

for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 10 s"
status=0
wait "$app_pid" || status=$?
app_pid=""
case "$mode" in
  nosensor) expected_status=1 ;;
  sigterm | replay) expected_status=$((128 + 15)) ;;
  sighup) expected_status=$((128 + 1)) ;;
  *) expected_status=0 ;;
esac
[ "$status" -eq "$expected_status" ] ||
  fail "the program exited with status $status, expected $expected_status"
if [ "$mode" = sighup ]; then
  # The closing message goes to standard error instead of a box nobody would answer.
  grep -q "message box: アプリケーションを終了します。" "$work/app.log" ||
    fail "the closing message was not on standard error"
fi

expected_height=75.500000
[ "$mode" = sigterm ] || [ "$mode" = unattended ] || [ "$mode" = replay ] &&
  expected_height=120.000000
[ -f "$settings" ] || fail "setup.ini was not written at $settings"
grep -Fxq "[KINECT]" "$settings" || fail "setup.ini has no [KINECT] section"
grep -Fxq "HEIGHT=$expected_height" "$settings" ||
  fail "setup.ini has no HEIGHT=$expected_height"
if [ "$mode" = unattended ]; then
  [ ! -e "$(dirname "$program")/setup.ini" ] || fail "setup.ini was written beside the program"
fi
echo "PASS: $mode"
