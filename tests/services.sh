#!/usr/bin/env bash
# Starts (or reuses) the services the tests talk to, all private to this user and bound to
# 127.0.0.1: a PulseAudio server with a null sink as default sink, an Xvfb display, an
# Icecast server and a D-Bus session bus. Writes their addresses to $MP3_SERVICES/env.sh.
#   tests/services.sh start   start what is not running, print the env file's path
#   tests/services.sh stop    stop what this script started (by the recorded ids)
set -euo pipefail
MP3_SERVICES=${MP3_SERVICES:-/tmp/mp3-test-services-$(id -u)}
ICECAST_PORT=${MP3_TEST_ICECAST_PORT:-18000}
ENV_FILE=$MP3_SERVICES/env.sh

alive() { [ -f "$MP3_SERVICES/$1.pid" ] && kill -0 "$(cat "$MP3_SERVICES/$1.pid")" 2>/dev/null; }

wait_for() { # seconds, command...
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || { echo "services: timed out waiting for: $*" >&2; return 1; }
    sleep 0.1
  done
}

start_pulse() {
  alive pulse && return 0
  mkdir -p "$MP3_SERVICES/runtime" && chmod 700 "$MP3_SERVICES/runtime"
  cat > "$MP3_SERVICES/pulse.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=ci_null rate=44100 channels=2
set-default-sink ci_null
set-default-source ci_null.monitor
PA
  XDG_RUNTIME_DIR=$MP3_SERVICES/runtime pulseaudio --daemonize=yes -n -F "$MP3_SERVICES/pulse.pa" \
    --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
    --log-target=file:"$MP3_SERVICES/pulse.log" 2>>"$MP3_SERVICES/pulse.err" || true
  wait_for 10 env XDG_RUNTIME_DIR="$MP3_SERVICES/runtime" pactl info
  cp "$MP3_SERVICES/runtime/pulse/pid" "$MP3_SERVICES/pulse.pid"
}

start_xvfb() {
  alive xvfb && return 0
  exec 3> "$MP3_SERVICES/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$MP3_SERVICES/xvfb.log" 2>&1 &
  echo $! > "$MP3_SERVICES/xvfb.pid"
  exec 3>&-
  wait_for 10 test -s "$MP3_SERVICES/xvfb.display"
  wait_for 10 env DISPLAY=":$(cat "$MP3_SERVICES/xvfb.display")" xdpyinfo
}

start_icecast() {
  alive icecast && return 0
  # Icecast drops to its own user before it opens its logs: they live outside the private folder.
  local dir=$MP3_SERVICES/icecast logdir=$MP3_SERVICES-icecast-log
  mkdir -p "$dir" "$logdir"
  chown icecast2:icecast "$logdir" 2>/dev/null || true
  local root=/usr/share/icecast2
  cat > "$dir/icecast.xml" <<XML
<icecast>
  <limits><clients>100</clients><sources>20</sources><source-timeout>5</source-timeout><burst-size>65536</burst-size></limits>
  <authentication>
    <source-password>$(cat "$MP3_SERVICES/icecast.source")</source-password>
    <admin-user>admin</admin-user>
    <admin-password>$(cat "$MP3_SERVICES/icecast.admin")</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$ICECAST_PORT</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <mount type="default"><mp3-metadata-interval>8192</mp3-metadata-interval></mount>
  <fileserve>1</fileserve>
  <paths><basedir>$root</basedir><logdir>$logdir</logdir><webroot>$root/web</webroot><adminroot>$root/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot><changeowner><user>icecast2</user><group>icecast</group></changeowner></security>
</icecast>
XML
  icecast2 -c "$dir/icecast.xml" >"$dir/stdout.log" 2>&1 &
  echo $! > "$MP3_SERVICES/icecast.pid"
  wait_for 10 curl -sf -o /dev/null "http://127.0.0.1:$ICECAST_PORT/status-json.xsl"
}

start_dbus() {
  alive dbus && return 0
  dbus-daemon --session --fork --nopidfile --address="unix:path=$MP3_SERVICES/bus" \
    --print-pid=4 4>"$MP3_SERVICES/dbus.pid" >/dev/null
  wait_for 10 test -S "$MP3_SERVICES/bus"
}

secret() { [ -s "$MP3_SERVICES/$1" ] || head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$MP3_SERVICES/$1"; }

case "${1:-start}" in
  start)
    mkdir -p "$MP3_SERVICES"; chmod 700 "$MP3_SERVICES"
    secret icecast.source; secret icecast.admin
    start_pulse; start_xvfb; start_icecast; start_dbus
    cat > "$ENV_FILE" <<ENV
export XDG_RUNTIME_DIR=$MP3_SERVICES/runtime
export PULSE_SERVER=unix:$MP3_SERVICES/runtime/pulse/native
export DISPLAY=:$(cat "$MP3_SERVICES/xvfb.display")
export DBUS_SESSION_BUS_ADDRESS=unix:path=$MP3_SERVICES/bus
export MP3_TEST_ICECAST_PORT=$ICECAST_PORT
export MP3_TEST_ICECAST_SOURCE_PASSWORD=$(cat "$MP3_SERVICES/icecast.source")
export MP3_TEST_ICECAST_ADMIN_PASSWORD=$(cat "$MP3_SERVICES/icecast.admin")
ENV
    echo "$ENV_FILE"
    ;;
  stop)
    for s in icecast xvfb dbus pulse; do
      if alive "$s"; then kill "$(cat "$MP3_SERVICES/$s.pid")" 2>/dev/null || true; fi
      rm -f "$MP3_SERVICES/$s.pid"
    done
    rm -f "$ENV_FILE"
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
