#!/usr/bin/env bash
# Makes the test media: ten seconds of a moving test picture with a tone, as
# a progressive MP4, an MPEG-TS file and an HLS playlist with 2 s segments.
set -euo pipefail
out="$1"
mkdir -p "$out/hls"
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
"${ff[@]}" -f lavfi -i testsrc=size=320x240:rate=25:duration=10 \
  -f lavfi -i sine=frequency=440:duration=10 \
  -c:v libx264 -preset veryfast -profile:v baseline -pix_fmt yuv420p -g 25 -b:v 150k \
  -c:a aac -b:a 48k -movflags +faststart "$out/test.mp4"
"${ff[@]}" -i "$out/test.mp4" -c copy -f mpegts "$out/test.ts"
"${ff[@]}" -i "$out/test.mp4" -c copy -f hls -hls_time 2 -hls_list_size 0 \
  -hls_segment_filename "$out/hls/seg%02d.ts" "$out/hls/index.m3u8"
