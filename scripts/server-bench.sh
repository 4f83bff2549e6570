#!/usr/bin/env bash
# The leaderboard server's figures, as JSON on stdout (and --out FILE):
# board reads with wrk against 127.0.0.1 at 10,000 and 1,000,000 scores (the
# top 10, and own rank read as a random player of the board each time), on
# SQLite and on PostgreSQL side by side
# (requests a second and p99 latency, the server on cores 0-3, wrk on 4-7
# and PostgreSQL on 8-11, each figure with the machine's load average when it
# was taken), verification throughput of two-minute autopilot rounds on one
# core, and the time from report to ranked with an idle queue.
# Uses the release build; scripts/bench.sh runs it and prints the figures
# beside their goals. SLOWMO_SERVER_BENCH_ENGINES="postgres" measures one
# engine's reads only; SLOWMO_SERVER_BENCH_VERIFY=0 leaves verification out.
set -euo pipefail
cd "$(dirname "$0")/.."
out_file=""
[ "${1:-}" = "--out" ] && out_file="$2"
build=${SLOWMO_BENCH_BUILD:-build/release}
duration=${SLOWMO_SERVER_BENCH_SECONDS:-8}
server="$build/slowmo-arena-server"
game="$build/slowmo-arena"
work="$(mktemp -d /tmp/slowmo-server-bench-XXXXXX)"
pid=""
stop_server() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# Starts the server on DIR pinned to CORES with extra flags; sets $pid and $port.
start_server() {
  local dir=$1 cores=$2
  shift 2
  : >"$dir.log"
  taskset -c "$cores" "$server" --data-dir "$dir" --port 0 --game "$game" --rate-address 1000000000 \
    --rate-reports 1000000000 "$@" >>"$dir.log" 2>&1 &
  pid=$!
  port=""
  for _ in $(seq 200); do
    port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$dir.log" | cut -d: -f2 || true)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "the server did not start: $(cat "$dir.log")" >&2
  exit 1
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
results="$work/results.jsonl"
: >"$results"

# A throwaway PostgreSQL cluster beside (owned by the postgres user under
# root, which PostgreSQL refuses), on a free port with its socket in $work.
pgbin=/usr/lib/postgresql/15/bin
pg=()
[ "$(id -u)" -eq 0 ] && pg=(runuser -u postgres --)
pgport=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/pg"
[ "$(id -u)" -eq 0 ] && chown postgres "$work" "$work/pg"
"${pg[@]}" "$pgbin/initdb" -D "$work/pg/data" -A trust -U slowmo >/dev/null
"${pg[@]}" taskset -c 8-11 "$pgbin/pg_ctl" -D "$work/pg/data" -w -l "$work/pg/log" \
  -o "-p $pgport -k $work/pg -c listen_addresses='' -c synchronous_commit=on -c shared_buffers=1GB" start >/dev/null
trap 'stop_server; "${pg[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1; rm -rf "$work"' EXIT

for engine in ${SLOWMO_SERVER_BENCH_ENGINES:-sqlite postgres}; do
for n in 10000 1000000; do
  dir="$work/board-$engine-$n"
  store=()
  if [ "$engine" = postgres ]; then
    "${pg[@]}" "$pgbin/createdb" -h "$work/pg" -p "$pgport" -U slowmo "board$n"
    store=(--database "host=$work/pg port=$pgport user=slowmo dbname=board$n")
  fi
  start_server "$dir" 0-3 --workers 1 "${store[@]}"
  stop_server
  echo "Filling the $engine board with $n scores..." >&2
  if [ "$engine" = sqlite ]; then
    /usr/bin/python3 scripts/server-board-fill.py "$dir/board.db" "$n"
  else
    psql -q -h "$work/pg" -p "$pgport" -U slowmo -d "board$n" -v n="$n" -f scripts/server-board-fill.sql >/dev/null
    # A board in use has its pages in the database's memory (1M scores are
    # about 860 MB, within shared_buffers); a freshly filled one is read in first.
    psql -q -h "$work/pg" -p "$pgport" -U slowmo -d "board$n" -c "CREATE EXTENSION pg_prewarm" \
      -c "SELECT sum(pg_prewarm(c.oid)) FROM pg_class c WHERE c.relkind IN ('r', 'i') AND c.relnamespace = 'public'::regnamespace" >/dev/null
  fi
  start_server "$dir" 0-3 --workers 1 --http-threads 64 "${store[@]}"
  for read in top me; do
    if [ "$read" = top ]; then
      url="http://127.0.0.1:$port/api/v1/board?top=10"
      header=()
    else
      # Each request another player's place, spread over the whole board.
      url="http://127.0.0.1:$port/api/v1/board/me?around=5"
      header=(-s scripts/server-bench-players.lua)
    fi
    echo "wrk: $read of $n scores on $engine..." >&2
    load=$(cut -d' ' -f1 /proc/loadavg)
    taskset -c 4-7 wrk -t4 -c32 -d"${duration}s" --latency "${header[@]}" "$url" -- "$n" >"$work/wrk-$read-$n.txt"
    echo "  $(grep -E 'Requests/sec' "$work/wrk-$read-$n.txt"), p99 $(grep -E ' 99%' "$work/wrk-$read-$n.txt"), load $load" >&2
    /usr/bin/python3 - "$work/wrk-$read-$n.txt" "$read" "$n" "$engine" "$load" >>"$results" <<'PY'
import json, re, sys
text, read, n, engine, load = open(sys.argv[1]).read(), sys.argv[2], int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
def ms(value, unit):
    return float(value) * {"us": 1e-3, "ms": 1.0, "s": 1e3}[unit]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", text)
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
print(json.dumps({"kind": "read", "engine": engine, "read": read, "scores": n, "rps": rps, "p99Ms": ms(*p99.groups()),
                  "non2xx": int(errors.group(1)) if errors else 0, "load": load}))
PY
  done
  stop_server
done
done

if [ "${SLOWMO_SERVER_BENCH_VERIFY:-1}" != 0 ]; then
echo "Recording a two-minute autopilot round..." >&2
"$game" --headless --seed 1 --data-dir "$work/round" >"$work/round.txt"
recording=$(ls "$work/round/replays/"*.jsonl | head -1)

dir="$work/verify"
start_server "$dir" 0 --workers 1
/usr/bin/python3 - "$port" "$recording" "$work/round.txt" >>"$results" <<'PY'
import json, re, sys, time, urllib.request
port, recording, summary = sys.argv[1], open(sys.argv[2]).read(), open(sys.argv[3]).read()
m = re.search(r"Round: arena \d+, score (\d+), .* of ([\d.]+) s,", summary)
score, game_seconds = int(m.group(1)), float(m.group(2))
base = f"http://127.0.0.1:{port}/api/v1"
secret = "%032x" % 1
def call(path, body=None, method=None):
    req = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(),
                                 method=method, headers={"Content-Type": "application/json",
                                                         "Authorization": f"Bearer {secret}"})
    with urllib.request.urlopen(req) as r:
        return json.load(r)
call("/sign-in", {"secret": secret})
def status(report):
    return call(f"/reports/{report}")["status"]
# The same run sent again would be the same report, answered without a
# replay: each report is a copy in other bytes (blank lines at its end).
def copy(n):
    return recording + "\n" * n
# From report to ranked, one at a time on an idle queue.
latencies = []
for n in range(15):
    start = time.monotonic()
    report = call("/scores", {"score": score, "recording": copy(n)})["report"]
    while status(report) in ("pending", "verifying"):
        time.sleep(0.002)
    latencies.append((time.monotonic() - start) * 1000)
assert status(report) == "verified", status(report)
latencies.sort()
# Throughput: a batch queued at once, one worker on one core.
batch = 60
start = time.monotonic()
reports = [call("/scores", {"score": score, "recording": copy(100 + n)})["report"] for n in range(batch)]
while status(reports[-1]) in ("pending", "verifying") or call("/metrics")["queue"]["pending"] > 0:
    time.sleep(0.01)
seconds = time.monotonic() - start
print(json.dumps({"kind": "verify", "roundSeconds": game_seconds, "rounds": batch,
                  "roundsPerMinutePerCore": batch / seconds * 60.0,
                  "reportToRankedP50Ms": latencies[len(latencies) // 2],
                  "reportToRankedMaxMs": latencies[-1]}))
PY
stop_server
fi

/usr/bin/python3 - "$results" >"$work/server-bench.json" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
print(json.dumps({"reads": [r for r in rows if r["kind"] == "read"],
                  "verification": next((r for r in rows if r["kind"] == "verify"), None)}, indent=2))
PY
[ -n "$out_file" ] && cp "$work/server-bench.json" "$out_file"
cat "$work/server-bench.json"
