#!/usr/bin/env bash
# Makes a demo certificate authority and a server certificate for 127.0.0.1 and localhost signed by it,
# for the stand-in gateway. Idempotent: files that exist and still fit are kept.
# Usage: scripts/make-demo-certs.sh <dir>
#   <dir>/ca.pem, ca.key          the demo CA (the app and the tests trust ca.pem)
#   <dir>/server.pem, server.key  the gateway's certificate and key
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <dir>" >&2
    exit 2
fi
dir="$1"
mkdir -p "$dir"
chmod 700 "$dir"
umask 077

ca_pem="$dir/ca.pem"
ca_key="$dir/ca.key"
srv_pem="$dir/server.pem"
srv_key="$dir/server.key"

# A certificate is kept while it is valid for at least another day.
still_valid() { [ -s "$1" ] && openssl x509 -in "$1" -noout -checkend 86400 >/dev/null 2>&1; }

if ! still_valid "$ca_pem" || [ ! -s "$ca_key" ]; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$ca_key" -out "$ca_pem" -days 825 -sha256 \
        -subj "/O=Ovrana demo/CN=Ovrana demo CA" \
        -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    rm -f "$srv_pem" # signed by the old CA
fi

if ! still_valid "$srv_pem" || [ ! -s "$srv_key" ] ||
    ! openssl verify -CAfile "$ca_pem" "$srv_pem" >/dev/null 2>&1; then
    csr="$(mktemp)"
    ext="$(mktemp)"
    trap 'rm -f "$csr" "$ext"' EXIT
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$srv_key" -out "$csr" -subj "/O=Ovrana demo/CN=127.0.0.1" 2>/dev/null
    cat >"$ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EOF
    openssl x509 -req -in "$csr" -CA "$ca_pem" -CAkey "$ca_key" -CAcreateserial -CAserial "$dir/ca.srl" \
        -out "$srv_pem" -days 397 -sha256 -extfile "$ext" 2>/dev/null
fi

chmod 600 "$ca_key" "$srv_key"
chmod 644 "$ca_pem" "$srv_pem"
echo "$dir"
