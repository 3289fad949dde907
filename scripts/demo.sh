#!/usr/bin/env bash
# The demo: installs what is missing, builds the app and the stand-in gateway with the demo settings,
# makes the demo certificates, starts the gateway with its demo data on 127.0.0.1 and starts the app
# against it (a real window where there is a display, xvfb-run otherwise). The gateway stops when the
# app exits.
# Usage: scripts/demo.sh            (TRUNEL_DEMO_PORT picks the port, 18443 by default;
#                                    TRUNEL_DEMO_DELAY_MS=1200 holds every reply that long, to see each wait;
#                                    TRUNEL_DEMO_SCENE=blurred2 / dark / scaled0.7,turned10 films the cheque
#                                    so, to see the capture screen's warning and Ajustar bordes; see README)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"

port="${TRUNEL_DEMO_PORT:-18443}"
delay="${TRUNEL_DEMO_DELAY_MS:-0}"
[[ "$delay" =~ ^[0-9]+$ ]] || { echo "demo: TRUNEL_DEMO_DELAY_MS must be a number of milliseconds" >&2; exit 1; }
build="$root/build-demo"
state="$build/demo"   # certificates, passphrase and the gateway's database
mkdir -p "$state"
chmod 700 "$state"

die() {
    echo "demo: $*" >&2
    exit 1
}

[ -x "$root/scripts/make-demo-certs.sh" ] ||
    die "scripts/make-demo-certs.sh is missing: the stand-in gateway is not in this checkout yet"
[ -f "$root/gateway/CMakeLists.txt" ] && grep -q 'trunel-gateway' "$root/gateway/CMakeLists.txt" ||
    die "the stand-in gateway (the trunel-gateway executable in gateway/) is not in this checkout yet"

if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    die "port $port on 127.0.0.1 is taken; pick another with TRUNEL_DEMO_PORT=<port>"
fi

# The sign-in passphrase the app and the gateway share: made once per demo folder, never a built-in value.
passphrase_file="$state/passphrase"
if [ ! -s "$passphrase_file" ]; then
    (umask 077 && openssl rand -base64 96 | tr -dc 'A-Za-z0-9/' | head -c 50 >"$passphrase_file")
fi
[ "$(wc -c <"$passphrase_file")" -eq 50 ] || die "could not make a 50-character passphrase in $passphrase_file"

certs="$("$root/scripts/make-demo-certs.sh" "$state/certs")"

echo "== build (demo settings, $build)"
# The passphrase reaches cmake through a settings file of the owner's, never on a command line; the
# build folder holds it again (cache, generated header, the app itself) and is the owner's alone.
chmod 700 "$build"
settings="$state/settings.cmake"
(umask 077 && printf 'set(TRUNEL_FRASE_CLAVE "%s" CACHE STRING "" FORCE)\n' "$(cat "$passphrase_file")" >"$settings")
cmake -S "$root" -B "$build" -G Ninja -C "$settings" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNEL_BUILD_TESTS=OFF \
    -DTRUNEL_ENDPOINT="https://127.0.0.1:$port/Kestra/gateway.php" \
    -DTRUNEL_URL_MIRELT="https://www.example.com/" \
    -DTRUNEL_URL_MONITOR="https://127.0.0.1:$port/" \
    -DTRUNEL_EXTRA_CA_FILE="$certs/ca.pem" \
    -DTRUNEL_CAMERA=synthetic >/dev/null
chmod 600 "$build/CMakeCache.txt"
cmake --build "$build" -j "$(($(nproc) < 6 ? $(nproc) : 6))" --target trunel trunel-gateway

gateway_bin="$(find "$build" -name trunel-gateway -type f -perm -u+x | head -n 1)"
app_bin="$build/src/trunel"
[ -n "$gateway_bin" ] || die "the build made no trunel-gateway executable"

log="$state/gateway.log"
(umask 077 && : >"$log")
chmod 600 "$log"
"$gateway_bin" --port "$port" --cert "$certs/server.pem" --key "$certs/server.key" \
    --db "$state/gateway.sqlite" --passphrase-file "$passphrase_file" --reply-delay-ms "$delay" >"$log" 2>&1 &
gateway_pid=$!
stop_gateway() {
    kill "$gateway_pid" 2>/dev/null || true
    wait "$gateway_pid" 2>/dev/null || true
}
trap stop_gateway EXIT
trap 'exit 130' INT TERM

# The gateway prints the address it serves once it listens.
for _ in $(seq 1 100); do
    grep -q 'https://' "$log" 2>/dev/null && break
    kill -0 "$gateway_pid" 2>/dev/null || die "the gateway stopped: $(cat "$log")"
    sleep 0.1
done
grep -q 'https://' "$log" || die "the gateway did not start listening within 10 s: $(cat "$log")"
echo "== gateway: $(grep -m1 -o 'https://[^ ]*' "$log") (log: $log)"
echo "== demo users: gerente, cajero, cajera, sincuenta, sinsucursal, movil, sinfecha; password Ovrana.2026"
# The synthetic camera reads TRUNEL_DEMO_SCENE itself; exported, so that it reaches the app under xvfb-run too.
export TRUNEL_DEMO_SCENE="${TRUNEL_DEMO_SCENE:-}"
echo "== camera: the sample cheque${TRUNEL_DEMO_SCENE:+, filmed $TRUNEL_DEMO_SCENE}"

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$state/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$app_bin"
else
    echo "== no display: running the app under xvfb-run"
    xvfb-run -a "$app_bin"
fi
