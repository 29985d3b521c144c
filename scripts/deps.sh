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
# a client that connects meanwhile, which parallel GL tests hit.
kestrel_start_xvfb() {
  local fifo dpy
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp +extension GLX 3>"$fifo" >/dev/null 2>&1 &
  KESTREL_XVFB_PID=$!
  read -r dpy <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$dpy"
  trap 'kill $KESTREL_XVFB_PID 2>/dev/null' EXIT
}
