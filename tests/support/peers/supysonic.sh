#!/bin/sh
# A throw-away supysonic (Debian packages supysonic + python3-waitress) for the tests.
#   supysonic.sh sample DIR          writes short tagged tones (FLAC/MP3/Opus) into DIR
#   supysonic.sh start STATE_DIR     sample music + server + daemon; writes STATE_DIR/env
#   supysonic.sh stop STATE_DIR      stops server and daemon, removes STATE_DIR
# STATE_DIR/env holds SUPY_PORT, SUPY_USER, SUPY_PASS and SUPY_MUSIC, one per line.
# All of its files live in STATE_DIR; its online lyrics fallback goes to a dead local proxy.
set -eu
cmd=${1:-}; arg=${2:-}
user=${SUPY_USER:-tonvale}; pass=${SUPY_PASS:-tonvale-pw}; host=127.0.0.1

tone() { # tone DIR REL FREQ SECS TITLE ARTIST ALBUMARTIST ALBUM GENRE TRACK DISC YEAR [extra ffmpeg args]
  out=$1/$2; f=$3 secs=$4 t=$5 a=$6 aa=$7 al=$8 g=$9; shift 9; n=$1 disc=$2 y=$3; shift 3
  case $out in
    *.flac) set -- "$@" -c:a flac ;;
    *.mp3)  set -- "$@" -c:a libmp3lame -b:a 64k -id3v2_version 3 ;;
    *.opus) set -- "$@" -c:a libopus -b:a 32k ;;
  esac
  mkdir -p "$(dirname "$out")"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=$f:duration=$secs" "$@" \
    -metadata title="$t" -metadata artist="$a" -metadata album_artist="$aa" -metadata album="$al" \
    -metadata genre="$g" -metadata track="$n" -metadata disc="$disc" -metadata date="$y" "$out"
}

sample() {
  d=$1; mkdir -p "$d"
  tone "$d" "Alpha/First/01 Low.flac"   220 3 "Low Tone"   "Alpha Artist" "Alpha Artist" "First Album"  Rock 1/2 1 2001 -metadata lyrics="la la low"
  tone "$d" "Alpha/First/02 Mid.mp3"    440 3 "Mid Tone"   "Alpha Artist" "Alpha Artist" "First Album"  Rock 2/2 1 2001
  printf 'mid line one\nmid line two\n' > "$d/Alpha/First/02 Mid.txt"
  tone "$d" "Beta/Second/01 High.opus"  880 2 "High Tone"  "Beta Band"    "Beta Band"    "Second Album" Jazz 1 1 2010
  tone "$d" "Beta/Second/02 Guest.opus" 660 2 "Guest Tone" "Gamma Guest"  "Beta Band"    "Second Album" Jazz 2 2 2010
  tone "$d" "Li/Chen/01 Chen.flac"      330 2 "晨光"        "李明"          "李明"          "早晨"          流行 1 1 2020
  ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=80x80 -frames:v 1 "$d/Beta/Second/cover.jpg"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=64x64 -frames:v 1 "$d/.front.png"
  tone "$d" "Delta/Covered/01 Covered.flac" 550 2 "Covered Tone" Delta Delta Covered Electronic 1 1 2015 \
    -i "$d/.front.png" -map 0:a -map 1:v -c:v png -disposition:v attached_pic
  rm -f "$d/.front.png"
  # A fixed "newest" order: supysonic takes a track's creation time from the file's mtime.
  i=0
  for f in "$d/Alpha/First/01 Low.flac" "$d/Alpha/First/02 Mid.mp3" "$d/Beta/Second/01 High.opus" \
           "$d/Beta/Second/02 Guest.opus" "$d/Li/Chen/01 Chen.flac" "$d/Delta/Covered/01 Covered.flac"; do
    i=$((i + 1)); touch -d "2024-01-0$i 12:00:00 UTC" "$f"
  done
}

stop() {
  dir=$1
  for f in server daemon; do
    [ -f "$dir/$f.pid" ] || continue
    pid=$(cat "$dir/$f.pid"); kill "$pid" 2>/dev/null || continue
    i=0
    while [ $i -lt 50 ] && ps -o stat= -p "$pid" 2>/dev/null | grep -qv Z; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
}

case $cmd in
sample) [ -n "$arg" ] || { echo "usage: $0 sample DIR" >&2; exit 2; }; sample "$arg" ;;
start)
  [ -n "$arg" ] || { echo "usage: $0 start STATE_DIR" >&2; exit 2; }
  [ -d "$arg" ] && stop "$arg"
  mkdir -p "$arg"; dir=$(cd "$arg" && pwd)
  sample "$dir/music"
  cat > "$dir/supysonic.conf" <<CONF
[base]
database_uri = sqlite:///$dir/supysonic.db
[webapp]
cache_dir = $dir/cache
log_level = WARNING
mount_webui = no
[daemon]
socket = $dir/daemon.sock
run_watcher = no
log_level = WARNING
[transcoding]
transcoder = ffmpeg -v 0 -i %srcpath -ab %outratek -f %outfmt -
default_transcode_target = mp3
CONF
  # supysonic finds its configuration only as ./supysonic.conf or under HOME.
  export HOME="$dir" TZ=UTC http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
         HTTP_PROXY=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 no_proxy='' NO_PROXY=''
  cd "$dir"
  {
    supysonic-cli user add "$user" -p "$pass"
    supysonic-cli user setroles "$user" --admin
    supysonic-cli folder add Music "$dir/music"
    supysonic-cli folder scan --foreground
  } > "$dir/setup.log" 2>&1 || { cat "$dir/setup.log" >&2; exit 1; }
  supysonic-daemon < /dev/null > "$dir/daemon.log" 2>&1 &
  echo $! > "$dir/daemon.pid"
  for _ in 1 2 3 4 5; do
    port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    supysonic-server -S waitress -h "$host" -p "$port" < /dev/null > "$dir/server.log" 2>&1 &
    echo $! > "$dir/server.pid"
    i=0
    while [ $i -lt 200 ]; do
      if curl -s --noproxy '*' -o /dev/null "http://$host:$port/rest/ping.view?u=x&p=x&c=probe"; then
        printf 'SUPY_PORT=%s\nSUPY_USER=%s\nSUPY_PASS=%s\nSUPY_MUSIC=%s\n' "$port" "$user" "$pass" "$dir/music" > "$dir/env"
        exit 0
      fi
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1; i=$((i + 1))
    done
    kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  done
  cat "$dir/server.log" >&2; echo "supysonic did not come up" >&2; exit 1 ;;
stop) [ -n "$arg" ] || { echo "usage: $0 stop STATE_DIR" >&2; exit 2; }; stop "$arg" ;;
*) echo "usage: $0 sample DIR | start STATE_DIR | stop STATE_DIR" >&2; exit 2 ;;
esac
