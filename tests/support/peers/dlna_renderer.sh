#!/bin/sh
# A throw-away UPnP MediaRenderer (gmediarender) in two private network namespaces joined by a
# veth pair, so SSDP multicast never reaches a real network. Needs root.
#   dlna_renderer.sh start PREFIX   -> namespaces PREFIX-ctl (10.200.0.1) and PREFIX-rnd
#                                      (10.200.0.2, the renderer on port 49494)
#   dlna_renderer.sh stop-renderer PREFIX   -> stops the renderer only (it says goodbye)
#   dlna_renderer.sh start-renderer PREFIX  -> starts it again in the namespaces
#   dlna_renderer.sh stop PREFIX    -> stops the renderer, deletes both namespaces
# Names carry the prefix, so parallel runs with their own prefixes never meet. A start that
# fails leaves nothing behind.
set -eu
p=$2; ctl=$p-ctl; rnd=$p-rnd; st=${TMPDIR:-/tmp}/$p-renderer

stop_renderer() {
  if [ -f "$st/pid" ]; then
    pid=$(cat "$st/pid"); kill "$pid" 2>/dev/null || true
    i=0; while [ $i -lt 50 ] && ps -o stat= -p "$pid" 2>/dev/null | grep -qv Z; do sleep 0.1; i=$((i + 1)); done
    rm -f "$st/pid"
  fi
}
stop_all() {
  stop_renderer
  ip netns del "$ctl" 2>/dev/null || true; ip netns del "$rnd" 2>/dev/null || true
  ip link del "$p-c" 2>/dev/null || true
  rm -rf "$st"
}
start_renderer() {
  mkdir -p "$st"
  # fakesink sync=true: no sound device, but the position advances in real time
  ip netns exec "$rnd" gmediarender -I "$p-r" -p 49494 -f "Tonvale Test Renderer" \
    -u 0b0ddf5e-7f2a-4c7e-9a83-1e5a0c0ffee1 --gstout-audiopipe='fakesink sync=true' \
    --logfile="$st/log" -P "$st/pid" < /dev/null > "$st/out" 2>&1 &
  i=0
  until ip netns exec "$ctl" curl -s --noproxy '*' -o /dev/null http://10.200.0.2:49494/description.xml; do
    i=$((i + 1)); [ $i -lt 100 ] || { cat "$st/out" >&2; exit 1; }; sleep 0.1
  done
}

case $1 in
start)
  command -v gmediarender >/dev/null || { echo "gmediarender is not installed" >&2; exit 3; }
  stop_all
  trap 'stop_all' EXIT
  ip netns add "$ctl"; ip netns add "$rnd"
  ip link add "$p-c" type veth peer name "$p-r"
  ip link set "$p-c" netns "$ctl"; ip link set "$p-r" netns "$rnd"
  ip -n "$ctl" addr add 10.200.0.1/24 dev "$p-c"; ip -n "$rnd" addr add 10.200.0.2/24 dev "$p-r"
  for ns in "$ctl" "$rnd"; do ip -n "$ns" link set lo up; done
  # no IPv6 duplicate-address wait: libupnp otherwise fails to bind for ~2 s and retries
  ip netns exec "$rnd" sh -c "echo 0 > /proc/sys/net/ipv6/conf/$p-r/accept_dad"
  ip -n "$ctl" link set "$p-c" up; ip -n "$rnd" link set "$p-r" up
  ip -n "$ctl" route add 239.0.0.0/8 dev "$p-c"; ip -n "$rnd" route add 239.0.0.0/8 dev "$p-r"
  start_renderer
  trap - EXIT ;;
stop-renderer) stop_renderer ;;
start-renderer) start_renderer ;;
stop) stop_all ;;
*) echo "usage: $0 start|stop-renderer|start-renderer|stop PREFIX" >&2; exit 2 ;;
esac
