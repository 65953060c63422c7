# Shared by the set-up scripts (sourced, not run): Debian packages that are missing, installed when
# the script runs as root, or the exact install line printed otherwise.

# missing_packages PKG...: prints, one per line, those not installed.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# install_packages WHO PKG...: installs them as root; otherwise prints the line to run and fails.
# WHO names the script in its messages. Nothing to do when no package is given.
install_packages() {
  local who=$1
  shift
  (($#)) || return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "$who: installing $*"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
  else
    echo "$who: missing Debian packages. Run this, then try again:" >&2
    echo "  sudo apt-get install -y $*" >&2
    return 1
  fi
}
