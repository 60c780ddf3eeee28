#!/bin/sh
# Makes the two large flat directories of the benchmark from the host side:
# Wine creates files in a directory in time growing with its size, so making
# 100,000 of them through it takes most of an hour. Usage: make_listing_dirs.sh DIR
set -e
dir=$1
for n in 20000 100000; do
  mkdir -p "$dir/flat$n"
  (cd "$dir/flat$n" && seq 0 $((n - 1)) | sed 's/^/f/' | xargs sh -c 'for f; do printf x > "$f"; done' _)
done
