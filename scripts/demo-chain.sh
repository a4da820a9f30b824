# The chain both demos run, sourced by scripts/demo-capture and scripts/demo-viewer after they
# set `demo` (their name), `bin` (the programs) and, before starting, `home` (the program folder):
#   qn-simmodem, a pseudo-terminal playing its trace in a loop, mapped to COM $com by the ini's
#   PortMap whatever the machine's ports;
#   portmux --headless on that line, listening on 127.0.0.1:$port (23323 + COM).
# The COM number is QN_DEMO_COM (default 97). The chain is stopped by process id when the
# script ends; nothing else is touched.

sim_pid="" mux_pid=""

demo_usage() {
  echo "usage: scripts/$demo [seconds]   (QN_DEMO_COM=<n> picks the COM number, default 97)" >&2
  exit 2
}

# Reads `seconds` from the arguments (default $1) and `com` and `port` from QN_DEMO_COM.
demo_read_arguments() {
  local default=$1
  shift
  [ $# -le 1 ] || demo_usage
  seconds=${1:-$default}
  case "$seconds" in '' | *[!0-9]*) demo_usage ;; esac
  # At least one second, and few enough digits for the shell's arithmetic.
  [ ${#seconds} -le 6 ] && [ $((10#$seconds)) -ge 1 ] || demo_usage
  com=${QN_DEMO_COM:-97}
  case "$com" in
    '' | *[!0-9]*) echo "$demo: QN_DEMO_COM must be a COM number, not '$com'" >&2; exit 2 ;;
  esac
  if [ ${#com} -gt 5 ] || [ "$com" -gt 42212 ]; then
    echo "$demo: QN_DEMO_COM $com gives no TCP port (23323 + COM must stay within 65535)" >&2
    exit 2
  fi
  port=$((23323 + com))
}

# What builds the programs of $bin: scripts/setup the optimised build's, scripts/test the test
# build's; another folder is the user's own.
demo_builder_of_bin() {
  case "${bin%/}" in
    build/bin | */build/bin) echo "scripts/setup builds it" ;;
    build-test/bin | */build-test/bin) echo "scripts/test builds it" ;;
    *) echo "QN_BIN names the folder of the built programs" ;;
  esac
}

# Fails unless every named program is in $bin.
demo_need_programs() {
  local program
  for program in "$@"; do
    [ -e "$bin/$program" ] ||
      { echo "$demo: $bin/$program missing ($(demo_builder_of_bin))" >&2; exit 1; }
  done
  command -v sqlite3 >/dev/null || { echo "$demo: sqlite3 missing" >&2; exit 1; }
}

# SIGTERM to what the script started, then wait for it; QN_DEMO_CLEAN=1 removes the folder,
# else a failed demo says where its folder stays.
demo_stop() {
  local status=$? pid
  for pid in $mux_pid $sim_pid; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in $mux_pid $sim_pid; do
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${home:-}" ] || return 0
  if [ "${QN_DEMO_CLEAN:-0}" = 1 ]; then
    rm -rf "$home"
  elif [ "$status" -ne 0 ]; then
    echo "$demo: the demo's folder stays for a look: $home" >&2
  fi
}

# The last line of a demo: where its folder is, or that it goes as the demo ends.
demo_tell_folder() {
  if [ "${QN_DEMO_CLEAN:-0}" = 1 ]; then
    echo "folder:  removed as the demo ends (QN_DEMO_CLEAN=1), with all of the above"
  else
    echo "folder:  $home ($1)"
  fi
}

# Starts the simulated modem on the ini in $home; it adds the PortMap entry for $com.
demo_start_modem() {
  "$bin/qn-simmodem" --ini "$home/qnDownLoadCfg.ini" --com "$com" --baud 921600 \
    > "$home/simmodem.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do
    grep -q '^device ' "$home/simmodem.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^device ' "$home/simmodem.out" ||
    { echo "$demo: qn-simmodem did not start" >&2; exit 1; }
  echo "modem:   $(sed -n 's/^device //p' "$home/simmodem.out") (COM$com, pid $sim_pid)"
}

# Starts the trace server and waits until it says it listens: a server that ended (the port
# taken, another server on it) ends the demo with its output, so that nothing else's server
# is captured from.
demo_start_server() {
  "$bin/portmux" --headless > "$home/portmux.log" 2>&1 &
  mux_pid=$!
  local status=0
  for _ in $(seq 100); do
    grep -q 'listening on ' "$home/portmux.log" && break
    if ! kill -0 "$mux_pid" 2>/dev/null; then
      wait "$mux_pid" || status=$?
      mux_pid=""
      sed 's/^/         /' "$home/portmux.log" >&2
      echo "$demo: portmux --headless ended (status $status) without listening on" \
        "127.0.0.1:$port; set QN_DEMO_COM to a free COM number" >&2
      exit 1
    fi
    sleep 0.1
  done
  grep -q 'listening on ' "$home/portmux.log" ||
    { echo "$demo: portmux --headless did not listen on 127.0.0.1:$port within 10 s" >&2; exit 1; }
  echo "server:  portmux --headless on 127.0.0.1:$port (pid $mux_pid)"
}
