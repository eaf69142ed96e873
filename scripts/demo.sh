#!/usr/bin/env bash
# The offline demo: builds what is needed, makes small test media, serves a
# demo catalog with "quendra-catalog serve" on 127.0.0.1 and starts Quendra
# with its update server address pointing there. Press Update in the window,
# then browse by country, language and genre and run a channel.
#
#   scripts/demo.sh                 build, serve, start Quendra; stop the server when it ends
#   scripts/demo.sh --server-only   build and serve only (Ctrl+C stops)
#
# QUENDRA_DEMO_PORT chooses the port (default 8080). The demo sets
# [Update] ServerURL in build/bin/quendra.ini; the previous value is shown.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUENDRA_DEMO_PORT:-8080}
bin=build/bin
demo=build/demo
media=$demo/media
base="http://127.0.0.1:$port"

scripts/build.sh

make_media() {
    mkdir -p "$media/cinema"
    local ff=(ffmpeg -hide_banner -loglevel error -y)
    local video=(-c:v libx264 -preset veryfast -crf 28 -pix_fmt yuv420p -g 50)
    local audio=(-c:a aac -b:a 64k)
    local d=60
    make_one() { # name, then ffmpeg arguments
        local name=$1
        shift
        [ -s "$media/$name" ] && return 0
        echo "making demo media $name"
        "${ff[@]}" "$@" "$media/$name.part" && mv "$media/$name.part" "$media/$name"
    }
    make_one news.ts -f lavfi -i "testsrc2=size=320x240:rate=25:duration=$d" \
        -f lavfi -i "sine=frequency=440:duration=$d" "${video[@]}" "${audio[@]}" -f mpegts
    make_one kids.ts -f lavfi \
        -i "life=size=80x60:rate=25:mold=10:life_color=#ffcc00:death_color=#102040,scale=320:240:flags=neighbor" \
        -f lavfi -i "sine=frequency=660:duration=$d" -t "$d" "${video[@]}" "${audio[@]}" -f mpegts
    make_one sports.ts -f lavfi -i "smptehdbars=size=320x240:rate=25:duration=$d" \
        -f lavfi -i "sine=frequency=1000:duration=$d" "${video[@]}" "${audio[@]}" -f mpegts
    make_one nature.ts -f lavfi -i "gradients=size=320x240:rate=25:speed=0.03:duration=$d" \
        -f lavfi -i "sine=frequency=330:duration=$d" "${video[@]}" "${audio[@]}" -f mpegts
    make_one radio.mp3 -f lavfi -i "sine=frequency=523:beep_factor=4:duration=$d" \
        -c:a libmp3lame -b:a 64k -f mp3
    make_one melody.mp3 -f lavfi \
        -i "aevalsrc=0.3*sin(2*PI*(262+131*mod(floor(2*t)\,4))*t):s=44100:d=$d" \
        -c:a libmp3lame -b:a 64k -f mp3
    if [ ! -s "$media/cinema/index.m3u8" ]; then
        echo "making demo media cinema/ (HLS)"
        "${ff[@]}" -f lavfi -i "testsrc=size=320x240:rate=25:duration=$d" \
            -f lavfi -i "sine=frequency=880:duration=$d" "${video[@]}" "${audio[@]}" \
            -f hls -hls_time 4 -hls_playlist_type vod \
            -hls_segment_filename "$media/cinema/segment%03d.ts" "$media/cinema/index.m3u8.part"
        mv "$media/cinema/index.m3u8.part" "$media/cinema/index.m3u8"
    fi
}

# Sets KEY=VALUE in [SECTION] of an INI file (names compare without regard to
# case, as the program reads them); other lines stay as they are.
set_ini_value() {
    local file=$1 section=$2 key=$3 value=$4
    touch "$file"
    awk -v section="$section" -v key="$key" -v value="$value" '
        function header(line) { return line ~ /^[ \t]*\[.*\][ \t]*$/ }
        function name_of(line) { sub(/^[ \t]*\[/, "", line); sub(/\][ \t]*$/, "", line); return tolower(line) }
        header($0) {
            if (inside && !done) { print key "=" value; done = 1 }
            inside = (name_of($0) == tolower(section))
            print; next
        }
        inside && !done && tolower($0) ~ "^[ \t]*" tolower(key) "[ \t]*=" { print key "=" value; done = 1; next }
        { print }
        END {
            if (inside && !done) { print key "=" value; done = 1 }
            if (!done) { print "[" section "]"; print key "=" value }
        }' "$file" >"$file.tmp"
    mv "$file.tmp" "$file"
}

make_media
for list in demo-tv demo-mpv; do
    sed "s|@MEDIA@|$base/media|g" "resources/demo/$list.m3u.in" >"$demo/$list.m3u"
done

"$bin/quendra-catalog" serve --listen "127.0.0.1:$port" --state "$demo/state.db" \
    --media "$media" --player-for "$demo/demo-mpv.m3u=1" \
    "$demo/demo-tv.m3u" "$demo/demo-mpv.m3u" 2>"$demo/server.log" &
server_pid=$!
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
    grep -q "listening on" "$demo/server.log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$demo/server.log" >&2
        echo "The demo server did not start. Is port $port in use? Try QUENDRA_DEMO_PORT=8090 $0" >&2
        exit 1
    fi
    sleep 0.1
done
echo "Demo catalog served at $base/ (log: $demo/server.log)"

if [ "${1:-}" = "--server-only" ]; then
    echo "Press Ctrl+C to stop."
    wait "$server_pid"
    exit 0
fi

settings="$bin/quendra.ini"
previous=$(grep -i -A50 '^\[update\]' "$settings" 2>/dev/null | grep -i -m1 '^serverurl=' || true)
set_ini_value "$settings" Update ServerURL "$base/"
echo "Set [Update] ServerURL=$base/ in $settings${previous:+ (was ${previous#*=})}"
echo "In Quendra: press Update, then choose Country, Language or Genre and double-click a channel."
"$bin/quendra"
