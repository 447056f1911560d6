# Shared by the scripts in this folder: package installation and the build tree.
# Sourced, never run on its own.

ONDRIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Every core by default; ONDRIX_JOBS lowers it on a shared machine.
ONDRIX_JOBS="${ONDRIX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Packages every build needs (libsndfile: the command-line host writes WAV files; cairo, the
# Liberation fonts and the X11 headers: the drawing kit, its window and the build's default skin);
# scripts add their own on top.
ONDRIX_BASE_PACKAGES=(cmake ninja-build g++ pkg-config libsndfile1-dev libcairo2-dev fonts-liberation
                      libx11-dev libxrandr-dev)

_ondrix_apt_updated=0

# ensure_packages PKG...: install the Debian packages that are not installed yet.
# Runs `apt-get update` once before the first install: a fresh machine has empty lists.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: missing packages (${missing[*]}) and no root rights to install them" >&2
            return 1
        fi
    fi
    echo "installing: ${missing[*]}"
    if [ "$_ondrix_apt_updated" -eq 0 ]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        _ondrix_apt_updated=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
