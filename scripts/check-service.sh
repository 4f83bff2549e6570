#!/usr/bin/env bash
# Checks dist/slowmo-arena-server.service as far as a machine without
# systemd running allows: installs the release build into a scratch root
# (DESTDIR), has systemd-analyze verify the unit there (when it is
# installed), then runs the unit's ExecStart line as written, with its
# Environment= lines and the scratch root put before its paths, as an
# unprivileged user (nobody when run as root), and checks that the server
# answers health, verifies a real autopilot round, and ends cleanly on
# SIGTERM. The sandboxing lines (Protect*, Private*, UMask and the rest)
# are only checked for their syntax: they take effect under systemd alone.
#   scripts/check-service.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
unit=dist/slowmo-arena-server.service
root="$(mktemp -d /tmp/slowmo-service-XXXXXX)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
chmod 755 "$root"

DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
mkdir -p "$root/etc/systemd/system"
cp "$unit" "$root/etc/systemd/system/"

if command -v systemd-analyze >/dev/null; then
  # The unit's targets come from the system's own units.
  for dir in /lib/systemd/system /usr/lib/systemd/system; do
    [ -d "$dir" ] && mkdir -p "$root$dir" && cp -r "$dir/." "$root$dir/"
  done
  systemd-analyze --root="$root" verify "/etc/systemd/system/$(basename "$unit")"
  echo "systemd-analyze verify: the unit is valid" >&2
else
  echo "systemd-analyze is not installed: the unit's syntax is not checked" >&2
fi

# The service's environment and command as the unit writes them.
env_lines=()
while IFS= read -r line; do env_lines+=("${line#Environment=}"); done < <(grep '^Environment=' "$unit")
exec_start=$(grep '^ExecStart=' "$unit" | cut -d= -f2-)
data_dir=""
port=""
environment=()
for pair in "${env_lines[@]}"; do
  case "$pair" in
    SLOWMO_SERVER_DATA_DIR=*) data_dir="$root${pair#*=}"; pair="SLOWMO_SERVER_DATA_DIR=$data_dir" ;;
    SLOWMO_SERVER_PORT=*) port="${pair#*=}" ;;
  esac
  environment+=("$pair")
done
[ -n "$data_dir" ] && [ -n "$port" ] || { echo "the unit sets no data folder or port" >&2; exit 1; }
# StateDirectory= makes the data folder, owned by the service's user.
mkdir -p "$data_dir"
chmod 700 "$data_dir"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$data_dir"
  as=(runuser -u nobody --)
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "port $port (the unit's) is taken on this machine: stop what listens there first" >&2
  exit 1
fi
log="$root/service.log"
umask_value=$(grep '^UMask=' "$unit" | cut -d= -f2)
(cd / && exec "${as[@]}" env -i "${environment[@]}" sh -c "umask ${umask_value:-0022}; exec $root$exec_start") >"$log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$log" && break
  sleep 0.1
done
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/slowmo-arena" --headless --seed 3 --data-dir "$root/round" >"$root/round.txt" 2>&1
/usr/bin/python3 - "$port" "$root/round.txt" "$root/round/replays" <<'PY'
import glob, json, re, sys, time, urllib.error, urllib.request
port, summary, replays = sys.argv[1:]
score = int(re.search(r"Round: arena \d+, score (\d+),", open(summary).read()).group(1))
recording = open(glob.glob(replays + "/*.jsonl")[0]).read()
base = f"http://127.0.0.1:{port}/api/v1"
secret = "%032x" % 4242
def call(path, body=None):
    req = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json", "Authorization": f"Bearer {secret}"})
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.load(r)
assert call("/health") == {"status": "ok"}
call("/sign-in", {"secret": secret})
report = call("/scores", {"score": score, "recording": recording})["report"]
for _ in range(300):
    state = call(f"/reports/{report}")
    if state["status"] not in ("pending", "verifying"):
        break
    time.sleep(0.1)
assert state["status"] == "verified", state
print(f"the service answered health and verified a round of {score}", file=sys.stderr)
PY
mode=$(stat -c %a "$data_dir/board.db")
[ "$mode" = 600 ] || { echo "the store is readable by others (mode $mode)" >&2; exit 1; }
# The server itself, not runuser around it, gets the unit's KillSignal.
server_pid=$pid
[ ${#as[@]} -gt 0 ] && server_pid=$(ps --ppid "$pid" -o pid= | tr -d ' ')
kill -TERM "$server_pid"
wait "$pid" || { echo "the service did not exit cleanly on SIGTERM" >&2; exit 1; }
pid=""
grep -q "^.* stopped$" "$log" || { echo "no clean stop: $(tail -3 "$log")" >&2; exit 1; }
echo "the service stopped cleanly on SIGTERM; its store is its user's alone" >&2
