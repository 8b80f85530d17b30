# Sourced by scripts/test and scripts/run: a project-local 32-bit Wine prefix on an Xvfb display
# of our own. lc_wine_start exports the environment; lc_wine_stop stops what it started.

LC_ROOT=${LC_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
export WINEPREFIX=$LC_ROOT/build/wine
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

lc_xvfb_pid=
lc_started_display=

# Starts an Xvfb display on a free number and exports DISPLAY.
lc_xvfb_start() {
  local n
  for n in $(seq 91 199); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp -ac </dev/null >/dev/null 2>&1 &
    lc_xvfb_pid=$!
    local i
    for i in $(seq 50); do
      [ -e /tmp/.X11-unix/X$n ] && break
      kill -0 $lc_xvfb_pid 2>/dev/null || break
      sleep 0.1
    done
    if [ -e /tmp/.X11-unix/X$n ]; then
      export DISPLAY=:$n
      lc_started_display=1
      return 0
    fi
    kill $lc_xvfb_pid 2>/dev/null
    lc_xvfb_pid=
  done
  echo "wine: no free X display for Xvfb" >&2
  return 1
}

# Creates the prefix once: Wine's services, and fonts with Chinese glyphs for 宋体 and the dialog fonts.
lc_wine_prefix() {
  if [ ! -f "$WINEPREFIX/.lc-ready" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' f
    for f in "SimSun" "宋体" "NSimSun" "新宋体" "MS Shell Dlg" "MS Shell Dlg 2"; do
      wine reg add "$key" /v "$f" /t REG_SZ /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.lc-ready"
  fi
  # Wine reads its own symbol font (the caption buttons' glyphs, from fonts-wine) only from the
  # prefix's Fonts folder.
  local marlett=/usr/share/wine/fonts/marlett.ttf fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -f "$marlett" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp "$marlett" "$fonts/"
  fi
}

# Whether the X window manager manages Wine's top-level windows (Y, Wine's default) or not (N).
# The tests take N: without a window manager, hiding a managed window waits two seconds for one
# to answer, at every dialog that closes. A person's display keeps Y.
lc_wine_windows_managed() {
  local want=$1 marker="$WINEPREFIX/.lc-managed"
  [ "$(cat "$marker" 2>/dev/null)" = "$want" ] && return 0
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$want" /f </dev/null >/dev/null 2>&1 \
    && echo "$want" >"$marker"
}

# Headless Wine gets an audio output that plays into nothing: Wine's ALSA driver on an ALSA
# configuration of our own whose default device is the null PCM, which takes every buffer at once
# (faster than real time). Wine's PulseAudio driver, which it would try first, is off, so a sound
# server on the machine changes nothing. With winealsa.drv also off (WINEDLLOVERRIDES), there is
# no device at all.
lc_wine_null_audio() {
  local conf=$LC_ROOT/build/alsa-null.conf
  mkdir -p "$(dirname "$conf")"
  [ -f "$conf" ] || printf 'pcm.!default {\n  type null\n}\n' >"$conf"
  export ALSA_CONFIG_PATH=$conf
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winepulse.drv=d"
}

lc_wine_start() {
  lc_xvfb_start || return 1
  lc_wine_prefix
  lc_wine_null_audio
  # Keep one wineserver up for the whole run; services started with stdio detached.
  wineserver -p
  wineboot </dev/null >/dev/null 2>&1
}

lc_wine_stop() {
  wineserver -k 2>/dev/null
  if [ -n "$lc_xvfb_pid" ]; then
    kill "$lc_xvfb_pid" 2>/dev/null
    wait "$lc_xvfb_pid" 2>/dev/null
    lc_xvfb_pid=
  fi
}
