#!/usr/bin/env bash
# Cold start of the Qt build to the splash screen painted, on the offscreen platform: 20 runs after a
# warm-up run (warm page cache); prints the median wall time in ms and the largest peak RSS in MB.
# Usage: bench/app/cold_start.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
exe=$build/bench/app/app_cold_start
[ -x "$exe" ] || { echo "$0: $exe is not built" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/tmp"
# A service that is not there: the splash screen is painted before any answer could arrive anyway.
umask 077
printf '%s' '{"apiUrl":"http://127.0.0.1:9/api/","consumerKey":"BenchConsumerKeyAbcde",' \
  '"consumerSecret":"AAAAAA-BBBBBB-CCCCCC-DDDDDD-EEEEE-FFFFFF","analyticsTrackingId":"UA-BENCH",' \
  '"pushAppId":"bench","pushSenderId":"1"}' >"$work/settings.json"
run() { "$exe" "$work/settings.json" "$work/data" "$work/tmp" "$build/assets" 2>/dev/null; }
run >/dev/null
times=(); peak=0
for _ in $(seq 20); do
  start=$(date +%s%N)
  kb=$(run)
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
  [ "$kb" -gt "$peak" ] && peak=$kb
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median_us=$(( (sorted[9] + sorted[10]) / 2 ))
printf 'cold start median %d.%03d ms, peak RSS %d.%d MB\n' $((median_us / 1000)) $((median_us % 1000)) \
  $((peak / 1024)) $(( (peak % 1024) * 10 / 1024 ))
