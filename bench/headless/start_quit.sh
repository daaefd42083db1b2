#!/usr/bin/env bash
# Start-to-quit time of a driven executable: starts EXE ARGS..., sends {"cmd":"quit"} and waits for it
# to exit, 20 times; prints the median wall time in milliseconds.
# Usage: bench/headless/start_quit.sh EXE [ARGS...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 EXE [ARGS...]" >&2
  exit 2
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
runs=20
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  if ! printf '{"cmd":"quit"}\n' | "$@" >/dev/null 2>&1; then
    echo "$0: $1 did not exit cleanly" >&2
    exit 1
  fi
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
# Median of an even count: the mean of the two middle runs.
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
mid=$((runs / 2))
median_us=$(( (sorted[mid - 1] + sorted[mid]) / 2 ))
printf '%d.%03d\n' $((median_us / 1000)) $((median_us % 1000))
