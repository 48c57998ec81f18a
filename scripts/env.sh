# Shared settings of the build and test scripts (sourced, not run).
TOLMARK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Private, per-user locations outside the work tree, so that a fresh clone
# reuses what an earlier run prepared on the same machine.
TOLMARK_CACHE="${TOLMARK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolmark}"
export TOLMARK_MINGW_DEPS="$TOLMARK_CACHE/mingw-deps"
export WINEPREFIX="${TOLMARK_WINEPREFIX:-$TOLMARK_CACHE/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
