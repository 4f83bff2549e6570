#!/bin/sh
# Makes, in the folder given, two certificate authorities ("trusted" and
# "unknown") and from each a server certificate for 127.0.0.1 and localhost:
#   <ca>-ca.pem, <ca>-server.pem, <ca>-server.key
# and from the trusted one a certificate for another name only:
#   other-name-server.pem, other-name-server.key
set -eu
cd "$1"
cat > server.ext <<END
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
END
for ca in trusted unknown; do
  openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Slowmo test CA $ca" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$ca-ca.key" -out "$ca-ca.pem" 2>/dev/null
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$ca-server.key" -out "$ca-server.csr" 2>/dev/null
  openssl x509 -req -in "$ca-server.csr" -CA "$ca-ca.pem" -CAkey "$ca-ca.key" -CAcreateserial -days 2 \
    -extfile server.ext -out "$ca-server.pem" 2>/dev/null
done
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=other.test" \
  -keyout other-name-server.key -out other-name-server.csr 2>/dev/null
sed 's/^subjectAltName=.*/subjectAltName=DNS:other.test/' server.ext > other-name.ext
openssl x509 -req -in other-name-server.csr -CA trusted-ca.pem -CAkey trusted-ca.key -CAcreateserial -days 2 \
  -extfile other-name.ext -out other-name-server.pem 2>/dev/null
