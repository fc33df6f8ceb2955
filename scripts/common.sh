# Shared by the scripts (sourced, not run): the job caps, a build that shows its progress, and the
# development server on free loopback ports.

# CMAKE_BUILD_PARALLEL_LEVEL caps the build's jobs and CTEST_PARALLEL_LEVEL the tests'; both
# default to every core.
build_jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
test_jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# build_with_progress NAME LOG cmake-build-arguments...
# Runs `cmake --build` with the job cap, its full output in LOG. On a terminal one line counts
# the build steps in place; elsewhere a line per tenth of the build. On failure it prints the last
# lines of LOG and returns non-zero.
build_with_progress() {
  local name="$1" log="$2" status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  local tty=0
  [ -t 1 ] && tty=1
  # Ninja counts steps ("[12/345] ..."), make gives a percentage ("[ 45%] ..."). The build's own
  # status is read from the pipeline, so errexit is off around it.
  local errexit=0
  [[ $- == *e* ]] && errexit=1
  set +e
  cmake --build "$@" -j "$build_jobs" 2>&1 | tee "$log" | awk -v name="$name" -v tty="$tty" '
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      split(substr($0, 2, RLENGTH - 2), step, "/")
      show(sprintf("step %d of %d", step[1], step[2]), int(step[1] * 100 / step[2]))
    }
    match($0, /^\[ *[0-9]+%\]/) {
      percent = substr($0, 2, RLENGTH - 3) + 0
      show(percent "%", percent)
    }
    function show(text, percent) {
      if (tty == 1) {
        printf "\r%s: building, %s   ", name, text
        shown = 1
      } else if (int(percent / 10) > tenth) {
        tenth = int(percent / 10)
        printf "%s: building, %s\n", name, text
      }
      fflush()
    }
    END { if (shown) printf "\n" }'
  status="${PIPESTATUS[0]}"
  [ "$errexit" = 1 ] && set -e
  if [ "$status" != 0 ]; then
    tail -n 30 "$log" >&2
  fi
  return "$status"
}

# start_devserver DEVSERVER ROOT SETTINGS FOLDER
# Starts the development server in the background on free loopback ports, its output in FOLDER
# (devserver.ports, devserver.log), and sets devserver_pid, http_port and tcp_port. Returns
# non-zero when it did not come up within ten seconds.
start_devserver() {
  local exe="$1" root="$2" settings="$3" folder="$4" ports=""
  : >"$folder/devserver.ports"
  "$exe" --root "$root" --settings "$settings" --http-port 0 --tcp-port 0 \
    >"$folder/devserver.ports" 2>"$folder/devserver.log" &
  devserver_pid=$!
  for _ in $(seq 1 100); do
    ports="$(grep -m1 '^devserver http=' "$folder/devserver.ports" || true)"
    [ -n "$ports" ] && break
    kill -0 "$devserver_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -n "$ports" ] || return 1
  http_port="$(sed -E 's/^devserver http=([0-9]+) tcp=([0-9]+).*/\1/' <<<"$ports")"
  tcp_port="$(sed -E 's/^devserver http=([0-9]+) tcp=([0-9]+).*/\2/' <<<"$ports")"
}
