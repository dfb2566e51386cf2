#!/usr/bin/env bash
# A throwaway MariaDB server that speaks TLS on 127.0.0.1, for the encrypted-link test.
#   servidor-tls.sh start PASTA PORTA SENHA   makes a test authority (PASTA/ca.pem), a server
#       certificate it signs (for 127.0.0.1 and localhost), a second authority that signed nothing
#       (PASTA/outra-ca.pem), starts the server and creates user "lumetra" (password SENHA,
#       REQUIRE SSL) with database "lumetra"
#   servidor-tls.sh start PASTA PORTA SENHA ENDERECOS   the same, listening on ENDERECOS (a comma list of
#       loopback addresses; default 127.0.0.1)
#   servidor-tls.sh stop PASTA
set -euo pipefail
cmd=$1; pasta=$2
sock="$pasta/mysqld.sock"; pidf="$pasta/mysqld.pid"; me=$(id -un)

if [[ $cmd == stop ]]; then
  if [[ -f "$pidf" ]]; then
    pid=$(cat "$pidf")
    mariadb-admin --no-defaults --socket="$sock" -u "$me" shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  exit 0
fi

porta=$3; senha=$4; enderecos=${5:-127.0.0.1}
mkdir -p "$pasta/data" "$pasta/tmp"
cd "$pasta"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Vareko Teste CA" 2>/dev/null
openssl req -x509 "${ec[@]}" -keyout outra-ca.key -out outra-ca.pem -days 2 -subj "/CN=Outra CA" 2>/dev/null
openssl req "${ec[@]}" -keyout servidor.key -out servidor.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >servidor.ext
openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out servidor.pem -days 2 \
  -extfile servidor.ext 2>/dev/null

mariadb-install-db --no-defaults --user="$me" --datadir="$pasta/data" --auth-root-authentication-method=socket \
  --skip-test-db >"$pasta/install.log" 2>&1 || { cat "$pasta/install.log" >&2; exit 1; }
/usr/sbin/mariadbd --no-defaults --user="$me" --datadir="$pasta/data" --tmpdir="$pasta/tmp" --socket="$sock" \
  --pid-file="$pidf" --port="$porta" --bind-address="$enderecos" --skip-name-resolve \
  --ssl-ca="$pasta/ca.pem" --ssl-cert="$pasta/servidor.pem" --ssl-key="$pasta/servidor.key" \
  --innodb-buffer-pool-size=32M --log-error="$pasta/error.log" >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  mariadb-admin --no-defaults --socket="$sock" -u "$me" ping >/dev/null 2>&1 && break
  sleep 0.1
done
q=${senha//\'/\'\'}
mariadb --no-defaults --socket="$sock" -u "$me" <<SQL
CREATE DATABASE lumetra;
CREATE USER 'lumetra'@'%' IDENTIFIED BY '$q' REQUIRE SSL;
CREATE USER 'lumetra'@'127.0.0.1' IDENTIFIED BY '$q' REQUIRE SSL;
GRANT SELECT ON lumetra.* TO 'lumetra'@'%';
GRANT SELECT ON lumetra.* TO 'lumetra'@'127.0.0.1';
SQL
