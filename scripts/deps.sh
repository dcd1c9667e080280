# Sourced by the scripts: installs, with apt-get, the Debian packages the
# project needs when any of them is missing.
GLOSSARION_PACKAGES=(cmake g++ ninja-build pkg-config xz-utils zlib1g-dev liblzma-dev
  libcurl4-openssl-dev qt6-base-dev libgtest-dev libbenchmark-dev libcpp-httplib-dev
  xvfb fonts-wine)

ensure_packages() {
  local missing=()
  local package
  for package in "${GLOSSARION_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
