#!/bin/sh
# Runs a command under the openbox window manager on the current display,
# with the top 32 pixels of the screen kept for a panel (openbox-rc.xml), as
# on a laptop desktop. The command's tests learn that a window manager frames
# their windows from OSTRABEL_TEST_WINDOW_MANAGER.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v openbox >/dev/null 2>&1; then
    echo "with-openbox.sh: openbox is not installed" >&2
    exit 1
fi
ready=$(mktemp -d)
openbox --config-file "$here/openbox-rc.xml" --startup "touch $ready/started" &
wm=$!
tries=0
while [ ! -e "$ready/started" ]; do
    if ! kill -0 "$wm" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "with-openbox.sh: openbox did not start" >&2
        kill "$wm" 2>/dev/null
        rm -rf "$ready"
        exit 1
    fi
    sleep 0.05
    tries=$((tries + 1))
done
rm -rf "$ready"
OSTRABEL_TEST_WINDOW_MANAGER=openbox "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
