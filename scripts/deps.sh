# Sourced by the other scripts: installs the Debian packages the build needs,
# only those that are missing (apt-get update runs once, first).
KESTREL_PACKAGES=(
  build-essential cmake pkg-config
  libglfw3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri
  libpng-dev zlib1g-dev libjpeg62-turbo-dev libstb-dev
  libgtest-dev libbenchmark-dev libassimp-dev
  clang libclang-rt-14-dev
  libx11-dev
  xvfb xauth xdotool
)

kestrel_install_deps() {
  local missing=()
  local p
  for p in "${KESTREL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Starts a private Xvfb and exports DISPLAY; the server ends with the calling shell.
# -noreset: by default the server re-initialises whenever its last client leaves and refuses
# a client that connects meanwhile, which parallel GL tests hit. Returns 1, saying why on
# stderr, when Xvfb is not installed or does not start.
kestrel_start_xvfb() {
  local fifo log dpy="" waited=0 status=0 reason
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (package xvfb, which scripts/deps.sh installs)" >&2
    return 1
  fi
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp +extension GLX 3>"$fifo" >/dev/null 2>"$log" &
  KESTREL_XVFB_PID=$!
  # The server writes its display number once it is ready; it ends without one on failure.
  read -r -t 30 dpy <"$fifo" || waited=$?
  rm -f "$fifo"
  if [ -z "$dpy" ]; then
    kill $KESTREL_XVFB_PID 2>/dev/null || true
    wait $KESTREL_XVFB_PID 2>/dev/null || status=$?
    # Its fatal error (the lines after "Fatal server error:"), else its last line.
    reason=$(sed -e '1,/Fatal server error:/d' -e 's/(EE)//g' "$log" | tr -s '[:space:]' ' ' | sed 's/^ //; s/ $//')
    [ -n "$reason" ] || reason=$(grep -v '^[[:space:]]*$' "$log" | tail -n 1 || true)
    if [ "$waited" -gt 128 ]; then
      reason="no display number within 30 s${reason:+ ($reason)}"
    elif [ -z "$reason" ]; then
      reason="it ended with exit code $status"
    fi
    rm -f "$log"
    echo "Xvfb did not start: $reason" >&2
    return 1
  fi
  rm -f "$log"
  export DISPLAY=":$dpy"
  trap 'kill $KESTREL_XVFB_PID 2>/dev/null' EXIT
}
