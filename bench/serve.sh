#!/usr/bin/env bash
# Sets up the download benchmarks: the files of each job, a throwaway certificate authority with
# a server certificate for 127.0.0.1 and localhost, and a loopback nginx serving the files over
# plain http and over https (HTTP/1.1) side by side, and over https offering HTTP/2 as CDNs do
# (a pack made with that port in its base shows what a client takes from such a server).
#
#   bench/serve.sh BENCH DIR [HTTP_PORT HTTPS_PORT [H2_PORT]]     (defaults 18080, 18443, 18444)
#   bench/serve.sh --stop DIR
#
# BENCH is the built veltrane_bench (it generates the asset objects); DIR must be on a local
# disk (not tmpfs). Needs nginx (with its ssl module) and openssl. It writes below DIR:
#   tls/ca.pem                       the only authority to trust: `--ca DIR/tls/ca.pem` for
#                                    veltrane_bench and the floor program, `--cacert` for curl
#   small-{http,https}.list          1,000 × 64 KB, one URL a line (download, the floor program)
#   small-{http,https}.curl          the same as url/output pairs, for curl --config
#   big-{http,https}.url             one file of 1 GB
#   assets/index.json                3,000 asset objects of 1-64 KB (assets), with
#   assets/{http,https}-base         the base URL to give it,
#   assets/{http,https}.curl         the url/output pairs for curl (into curl-store/),
#   assets/sha1sums                  and their SHA-1 list for `sha1sum -c`
#   nginx/                           the server's configuration, logs and pid file
# and answers "{}" to everything below /modrinth-api/, the API base to give mrpack-install.
# Each job writes into a fresh folder per run, timed as whole processes side by side
# (hyperfine, /usr/bin/time), e.g. ours against curl over https:
#   sh -c 'd=$(mktemp -d -p DIR/runs) && BENCH --ca DIR/tls/ca.pem download DIR/small-https.list $d'
#   sh -c 'd=$(mktemp -d -p DIR/runs) && cd $d && curl -s --no-progress-meter --parallel \
#          --parallel-max 6 --cacert DIR/tls/ca.pem --config DIR/small-https.curl && sync'
# and DIR/runs is emptied between series. Against `download_floor --ca DIR/tls/ca.pem LIST $d && sync`
# the bare transfers; `download_floor --rules` adds what the job's rules cost by themselves
# (temporary files, checksums, one sync).
set -euo pipefail

if [ "${1:-}" = "--stop" ]; then
    dir="$(cd "$2" && pwd)"
    [ -f "$dir/nginx/nginx.pid" ] && kill "$(cat "$dir/nginx/nginx.pid")"
    exit 0
fi
if [ $# -lt 2 ]; then
    sed -n '2,30p' "$0" >&2
    exit 2
fi
bench="$(realpath "$1")"
mkdir -p "$2"
dir="$(cd "$2" && pwd)"
http_port="${3:-18080}"
https_port="${4:-18443}"
h2_port="${5:-18444}"
smallCount=1000
assetCount=3000
http="http://127.0.0.1:$http_port"
https="https://127.0.0.1:$https_port"

# The authority and the server certificate, made once; nothing outside the bench trusts them.
mkdir -p "$dir/tls"
if [ ! -f "$dir/tls/server.pem" ]; then
    (
        cd "$dir/tls"
        openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Veltrane bench CA" \
            -keyout ca.key -out ca.pem 2>/dev/null
        openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
            >server.ext
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
            -extfile server.ext -out server.pem 2>/dev/null
    )
fi

# The files, made once.
mkdir -p "$dir/www/small" "$dir/runs"
if [ ! -f "$dir/www/small/f0999" ]; then
    head -c $((smallCount * 65536)) /dev/urandom | split -b 65536 -a 4 -d - "$dir/www/small/f"
fi
if [ ! -f "$dir/www/big.bin" ]; then
    head -c $((1024 * 1024 * 1024)) /dev/urandom >"$dir/www/big.bin"
fi
if [ ! -f "$dir/assets/index.json" ]; then
    "$bench" assets --generate "$dir/assets" "$assetCount" "$http/objects/" >/dev/null
fi

# The lists, for both schemes.
for scheme in http https; do
    base="$http"
    [ "$scheme" = https ] && base="$https"
    (cd "$dir/www/small" && for f in f*; do echo "$base/small/$f"; done) >"$dir/small-$scheme.list"
    (cd "$dir/www/small" && for f in f*; do printf 'url = "%s"\noutput = "small/%s"\n' "$base/small/$f" "$f"; done) \
        | sed '1i create-dirs' >"$dir/small-$scheme.curl"
    echo "$base/big.bin" >"$dir/big-$scheme.url"
    echo "$base/objects/" >"$dir/assets/$scheme-base"
    # curl.cfg keeps the base of the run that generated the objects, which may have used other ports.
    sed -E "s#\"https?://[^/\"]+/objects/#\"$base/objects/#" "$dir/assets/curl.cfg" | sed '1i create-dirs' \
        >"$dir/assets/$scheme.curl"
    # The same objects as a download list with their SHA-1 (the floor program checks them with
    # --rules).
    awk -v base="$base/objects/" '{ sub("^curl-store/", "", $2); print base $2 " " $1 }' "$dir/assets/sha1sums" \
        >"$dir/assets/$scheme.list"
done

# The server: loopback only, files straight from the disk, keep-alive for the whole job.
mkdir -p "$dir/nginx/tmp"
cat >"$dir/nginx/nginx.conf" <<EOF
worker_processes 2;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000;
    keepalive_timeout 120s;
    default_type application/octet-stream;
    client_body_temp_path $dir/nginx/tmp/body;
    proxy_temp_path $dir/nginx/tmp/proxy;
    fastcgi_temp_path $dir/nginx/tmp/fastcgi;
    uwsgi_temp_path $dir/nginx/tmp/uwsgi;
    scgi_temp_path $dir/nginx/tmp/scgi;
    ssl_certificate $dir/tls/server.pem;
    ssl_certificate_key $dir/tls/server.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:bench:1m;
    server {
        listen 127.0.0.1:$http_port;
        listen 127.0.0.1:$https_port ssl;
        listen 127.0.0.1:$h2_port ssl http2;
        root $dir/www;
        location /objects/ { alias $dir/assets/objects/; }
        # A Modrinth API that knows no file: the API base of mrpack-install.
        location /modrinth-api/ { default_type application/json; return 200 "{}"; }
    }
}
EOF
if [ -f "$dir/nginx/nginx.pid" ] && kill -0 "$(cat "$dir/nginx/nginx.pid")" 2>/dev/null; then
    nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -s reload 2>/dev/null
else
    nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" 2>/dev/null
fi
echo "serving $dir/www on $http, $https and https://127.0.0.1:$h2_port (HTTP/2 offered) (stop: $0 --stop $dir)"
