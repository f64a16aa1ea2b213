#!/usr/bin/env bash
# Signing the release kit.  A throwaway self-signed code-signing certificate
# is made for the test (a PKCS#12 file whose password holds blanks and
# quotes); scripts/package.sh signs with it, and then:
#   - it says it signed every binary, and the password appears neither in
#     its output nor on the command line or in the environment of any
#     osslsigncode it starts (a stand-in first on PATH records them);
#   - every .dll and .exe of the unpacked archives carries a signature that
#     osslsigncode verify accepts against the certificate, over the build's
#     own stripped binary: the signed file is that binary, byte for byte, but
#     for its checksum and certificate-table entry, with the signature
#     after it; the debug files are the build's, unsigned;
#   - one byte changed in a signed binary's code is caught: verify fails;
#   - the signed simulator still runs a session under Wine;
#   - a wrong password, a certificate file that cannot be read and a
#     time-stamp server that cannot be reached each fail the script, naming
#     the failure, with no archive left in the output folder, not even one
#     of an earlier run.
#
#   signing_test.sh --source-dir DIR --build-dir DIR --work DIR --objdump TOOL --emulator WINE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "source-dir=source build-dir=build work objdump emulator" "$@"
for tool in openssl osslsigncode; do
  command -v "$tool" >/dev/null || { fail "$tool is missing (scripts/setup.sh installs it)"; finish; }
done

rm -rf "$work"
mkdir -p "$work/cert" "$work/shim"
chmod 700 "$work/cert"
password="pass word \"quoted\" 'and' \$NOT_EXPANDED"
subject="zarnwimaxformtk throwaway test signer"

# The certificate: RSA, one day, for code signing only.
printf '%s\n' "$password" >"$work/cert/password"
chmod 600 "$work/cert/password"
if ! openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$subject" \
      -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
      -keyout "$work/cert/key.pem" -out "$work/cert/cert.pem" >"$work/cert/openssl.log" 2>&1 ||
   ! openssl pkcs12 -export -inkey "$work/cert/key.pem" -in "$work/cert/cert.pem" -out "$work/cert/signer.p12" \
      -passout "file:$work/cert/password" >>"$work/cert/openssl.log" 2>&1; then
  fail "the test certificate could not be made:"
  sed 's/^/    /' "$work/cert/openssl.log"
  finish
fi
rm -f "$work/cert/key.pem"

# An osslsigncode that records each call (every argument on a line of its
# own, then its environment) and runs the real one.
real_osslsigncode="$(command -v osslsigncode)"
calls="$work/osslsigncode-calls.log"
cat >"$work/shim/osslsigncode" <<EOF
#!/usr/bin/env bash
{ echo "== call"; printf '%s\n' "\$@"; echo "== environment"; env; } >>"$calls"
exec "$real_osslsigncode" "\$@"
EOF
chmod +x "$work/shim/osslsigncode"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
top="zarnwimaxformtk-$version-win32"

# OUT LOG [VARIABLE=VALUE...]: packages into OUT with the signing variables
# given (none of the caller's), the output into LOG; sets status.
package() {
  local out="$1" log="$2"
  shift 2
  env -u ZARN_SIGN_PKCS12 -u ZARN_SIGN_PASSWORD -u ZARN_SIGN_TIMESTAMP_URL PATH="$work/shim:$PATH" "$@" \
    "$source/scripts/package.sh" --no-build --build-dir "$build" --output "$out" >"$log" 2>&1
  status=$?
}

# ---- A signed kit ---------------------------------------------------------------------
package "$work/out" "$work/package.log" ZARN_SIGN_PKCS12="$work/cert/signer.p12" ZARN_SIGN_PASSWORD="$password"
sed 's/^/    /' "$work/package.log"
[ "$status" -eq 0 ] || { fail "scripts/package.sh with a certificate exited with $status"; finish; }
grep -qx "package.sh: signed 6 binaries with the certificate of $work/cert/signer.p12" "$work/package.log" ||
  fail "scripts/package.sh did not say that it signed the 6 binaries"
grep -qF -- "$password" "$work/package.log" && fail "the password appears in the output of scripts/package.sh"
[ -s "$calls" ] || fail "scripts/package.sh called no osslsigncode"
called="$(grep -c '^== call$' "$calls")"
[ "$called" -eq 6 ] || fail "osslsigncode was called $called times, not 6"
grep -qF -- "$password" "$calls" &&
  fail "the password appears on the command line or in the environment of osslsigncode"
grep -qx -- -readpass "$calls" || fail "osslsigncode was not given the password with -readpass"

mkdir -p "$work/kit"
for zip in "$work"/out/*.zip; do
  (cd "$work/kit" && unzip -q "$zip") || fail "$(basename "$zip") does not unpack"
done
(cd "$work/out" && sha256sum -c --quiet ./*.sha256) || fail "a checksum does not match its signed archive"
kit="$work/kit/$top"
binaries="$(cd "$kit" && find . \( -name '*.dll' -o -name '*.exe' \) -type f | sed 's|^\./||' | LC_ALL=C sort)"
expected="$(printf '%s\n' bin/zarnlib.dll bin/zarnwimaxformtk.dll simulator/bin/MTKWimaxSDK.dll \
  simulator/bin/zarncm.exe simulator/bin/zarnlib.dll simulator/bin/zarnwimaxformtk.dll)"
[ "$binaries" = "$expected" ] || fail "the signed kit holds other binaries than expected: $(echo $binaries)"

# The byte offsets (from 0) of a PE file's checksum and certificate-table
# entry, which signing writes: "FIRST LAST" a line.
signed_fields() {
  local pe optional
  pe="$(od -An -tu4 -j 60 -N4 "$1" | tr -d ' ')"
  optional=$((pe + 24))
  echo "$((optional + 64)) $((optional + 67))"
  echo "$((optional + 128)) $((optional + 135))"
}

# FILE ORIGINAL: whether FILE is ORIGINAL but for the fields signing writes,
# with more after it.
same_but_signature() {
  local file="$1" original="$2" size offset fields first last allowed
  size="$(stat -c %s "$original")"
  [ "$(stat -c %s "$file")" -gt "$size" ] || return 1
  fields="$(signed_fields "$original")"
  while read -r offset _; do
    offset=$((offset - 1))  # cmp counts from 1
    allowed=0
    while read -r first last; do
      [ "$offset" -ge "$first" ] && [ "$offset" -le "$last" ] && allowed=1
    done <<<"$fields"
    [ "$allowed" -eq 1 ] || return 1
  done < <(cmp -l -n "$size" "$file" "$original")
  return 0
}

# The file offset of the middle of a PE file's code (.text).
code_middle() {
  local size offset
  read -r size offset < <("$objdump" -h "$1" | awk '$2 == ".text" { print $3, $6; exit }')
  [ -n "$offset" ] && echo $((16#$offset + 16#$size / 2))
}

while IFS= read -r path; do
  file="$kit/$path" name="$(basename "$path")"
  report="$(osslsigncode verify -CAfile "$work/cert/cert.pem" -in "$file" 2>&1)"
  if [ $? -ne 0 ] || ! grep -q '^Signature verification: ok' <<<"$report"; then
    fail "$path: osslsigncode verify does not accept its signature:"
    printf '%s\n' "$report" | tail -8 | sed 's/^/    /'
    continue
  fi
  grep -qF "Subject: /CN=$subject" <<<"$report" || fail "$path is not signed with the test certificate"
  same_but_signature "$file" "$build/kit/bin/$name" ||
    fail "$path: the signed file is not the build's stripped $name with a signature added"
  cmp -s "$file.debug" "$build/kit/symbols/$name.debug" || fail "$path.debug is not the build's, unsigned"
  echo "signed and verified: $path"

  # One byte of its code changed: the signature no longer holds.
  middle="$(code_middle "$file")"
  if [ -z "$middle" ] || [ "$middle" -le 0 ]; then
    fail "$path: no code section found"
    continue
  fi
  tampered="$work/tampered-$name"
  cp "$file" "$tampered"
  byte="$(od -An -tu1 -j "$middle" -N1 "$tampered" | tr -d ' ')"
  printf "\\x$(printf '%02x' $((byte ^ 1)))" | dd of="$tampered" bs=1 seek="$middle" conv=notrunc status=none
  cmp -s "$file" "$tampered" && { fail "$path: the byte at $middle was not changed"; continue; }
  report="$(osslsigncode verify -CAfile "$work/cert/cert.pem" -in "$tampered" 2>&1)"
  if [ $? -eq 0 ] || grep -q '^Signature verification: ok' <<<"$report"; then
    fail "$path: a byte changed at $middle passes osslsigncode verify"
  elif ! grep -q 'MISMATCH' <<<"$report"; then
    fail "$path: verify of a changed byte failed, but not on the digest:"
    printf '%s\n' "$report" | tail -5 | sed 's/^/    /'
  fi
done <<<"$binaries"

# The signed binaries still run.
output="$(cd "$kit" && env -u ZARN_SIM_SCENARIO -u ZARN_DEBUG_OUTPUT_FD "$emulator" simulator/bin/zarncm.exe session \
  2>&1 | tr -d '\r')"
status=$?  # the program's, through pipefail
printf '%s\n' "$output" | sed 's/^/    /'
[ "$status" -eq 0 ] || fail "the signed zarncm session exited with $status"
expect_lines "session of the signed simulator" "$output" '^ *1\. Initialise the adapter \.+ ok' '^Session complete\.$'

# ---- Signing that cannot be done ----------------------------------------------------------
# A case a line: its name, the message the script must print, the
# certificate file, the password (the right one or another) and the
# time-stamp server (none when empty).
while IFS='|' read -r case message pkcs12 which_password url; do
  out="$work/failed-$case"
  mkdir -p "$out"
  touch "$out/$top.zip" "$out/$top.zip.sha256"  # an earlier run's
  : >"$calls"
  settings=(ZARN_SIGN_PKCS12="$pkcs12")
  if [ "$which_password" = right ]; then
    settings+=(ZARN_SIGN_PASSWORD="$password")
  else
    settings+=(ZARN_SIGN_PASSWORD="not the password")
  fi
  [ -z "$url" ] || settings+=(ZARN_SIGN_TIMESTAMP_URL="$url")
  package "$out" "$work/failed-$case.log" "${settings[@]}"
  if [ "$status" -eq 0 ]; then
    fail "$case: scripts/package.sh succeeded"
  elif ! grep -qF -- "$message" "$work/failed-$case.log"; then
    fail "$case: scripts/package.sh did not say \"$message\":"
    sed 's/^/    /' "$work/failed-$case.log"
  fi
  left="$(find "$out" -name '*.zip*')"
  [ -z "$left" ] || fail "$case: archives are left in the output folder: $(echo $left)"
  echo "refused ($case): $(grep -F -- "$message" "$work/failed-$case.log" | head -1)"
  if [ "$case" = timestamp-unreachable ]; then
    grep -qx -- '-ts' "$calls" && grep -qxF "$url" "$calls" ||
      fail "the time-stamp server was not handed to osslsigncode (-ts $url)"
  fi
done <<EOF
wrong-password|package.sh: signing|$work/cert/signer.p12|wrong|
no-certificate|which cannot be read|$work/cert/absent.p12|right|
timestamp-unreachable|package.sh: signing|$work/cert/signer.p12|right|http://127.0.0.1:9/
EOF
finish
