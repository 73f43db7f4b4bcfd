#!/bin/sh
# Nightly backup of the history database.
set -eu
source_dir="$HOME/.local/share/larkspool"
target="/media/backup/larkspool-$(date +%F).tar.gz"
if [ ! -d "$source_dir" ]; then
    echo "nothing to back up" >&2
    exit 1
fi
tar -czf "$target" -C "$source_dir" .
find /media/backup -name 'larkspool-*' -mtime +30 -delete
echo "saved $target"
