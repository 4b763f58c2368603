#!/usr/bin/env bash
# Times orvex's close after a user's first minutes: a run in the command window, a dataframe's data
# tab, F1 help on a built-in, a debug session started and stopped, the import dialog cancelled,
# Help > Check for Updates, and a long loop that the close interrupts. Prints the seconds from the
# close's first diagnostic line to the process's end, and from start to end.
#   bench/desktop/close_session.sh [BUILD] [--slow-dns]
# --slow-dns (root only) runs the program in a mount namespace whose name server never answers, so
# the news feed's lookup is still pending at the close. Needs the desktop-try tool and its programs.
set -u
build=build; slowdns=0
for a in "$@"; do case $a in --slow-dns) slowdns=1 ;; *) build=$a ;; esac; done
build=$(cd "$build" && pwd)
try=${DESKTOP_TRY:-/work/shared/tools/desktop-try}
work=$(mktemp -d); trap 'kill $tarpit 2>/dev/null; rm -rf "$work"' EXIT
tarpit=""
printf 'a = 1;\nb = 2;\nc = a + b;\nprint c;\n' > "$work/prog.ovs"
if [ $slowdns = 1 ]; then
  printf 'nameserver 127.0.0.1\noptions timeout:3 attempts:1\n' > "$work/resolv.conf"
  python3 -c 'import socket
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(("127.0.0.1", 53))
while True: u.recvfrom(4096)' & tarpit=$!
fi
cat > "$work/run" <<RUN
#!/usr/bin/env bash
export TMPDIR=$work/tmp ORVEXHOME25=$build/home/
mkdir -p "\$TMPDIR"
if [ $slowdns = 1 ]; then
  unshare -m --propagation private bash -c 'mount --bind $work/resolv.conf /etc/resolv.conf && exec "\$0" "\$@"' $build/QTgui/orvex --debug
else
  $build/QTgui/orvex --debug
fi
rc=\$?
date +%s.%N > $work/ended
exit \$rc
RUN
chmod +x "$work/run"
"$try" --wm --program "$work/run" > "$work/try.out" 2>&1 <<SCRIPT
until ORVEX 30
wait 2
key ctrl+1
wait 0.5
type x = rndn(50,3); df = asdf(x, "a"\$|"b"\$|"c");
key Return
wait 1
key ctrl+3
wait 1
click 329 282
key Return
wait 1
key ctrl+1
wait 0.5
type sumc
key F1
wait 2
key ctrl+1
wait 0.5
key Escape
type debug $work/prog.ovs
key Return
wait 2
key ctrl+Pause
wait 1
key ctrl+3
wait 0.5
key alt+f
wait 0.3
key i
wait 1.5
key Escape
wait 0.5
key alt+h
wait 0.3
key c
wait 1
key Return
wait 0.5
key ctrl+1
wait 0.5
type i = 0; do while 1; i = i + 1; endo;
key Return
wait 1
SCRIPT
log=$(ls "$work"/tmp/orvex-*/orvex.log 2>/dev/null | head -1)
begin=$(grep -m1 "In MainWindow::closeEvent" "$log" 2>/dev/null | grep -o '[0-9]\{4\}-[0-9-]*T[0-9:.]*' | head -1)
[ -n "$begin" ] && [ -s "$work/ended" ] || { echo "close_session: no close measured"; cat "$work/try.out"; exit 1; }
awk -v b="$(date -d "$begin" +%s.%N)" -v e="$(cat "$work/ended")" 'BEGIN { printf "close: %.3f s\n", e - b }'
grep "exit status" "$work/try.out"
