#!/usr/bin/env bash
# Builds the release preset's benchmarks and the game, runs every benchmark
# and three headless runs of the program, and prints one table of figures
# with their goals, then the frame profiles. Exits 1 when a goal is missed.
# Extra arguments go to every benchmark program (try
# --benchmark_repetitions=5 on a busy machine).
#
# Everything is read as data: the benchmarks' JSON, the program's frame
# profile (--profile) and state dump (--dump-state), /usr/bin/time's own
# figures. The program runs pinned to one core: the autopilot round (realtime
# factor, peak memory), and five single-frame runs from a fresh data folder
# (start to first frame, measured to the process's exit, so an upper bound).
# The browser build's figures (scripts/web-bench.sh: frame time, simulation
# against the native build, download, start) join the table; SLOWMO_BENCH_WEB=0
# leaves them out. The leaderboard server's figures (scripts/server-bench.sh:
# reads with wrk at 10,000 and 1,000,000 scores, verification throughput,
# report to ranked) join it too; SLOWMO_BENCH_SERVER=0 leaves them out.
# The pilot ladder: 100 rounds in each arena for each pilot (basic, rules,
# search) without power-ups, and a 360-round balance run of every loadout
# with the search pilot, timed whole; SLOWMO_BENCH_LADDER=0 leaves them out
# (they take about ten minutes).
# SLOWMO_BENCH_BUILD=DIR builds in another folder with the same settings.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
benches=(sim_bench physics_bench store_bench render_bench)
targets=(slowmo-arena slowmo-arena-server "${benches[@]/#/bench_}")
if [ -n "${SLOWMO_BENCH_BUILD:-}" ]; then
  build="$SLOWMO_BENCH_BUILD"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLOWMO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
else
  build=build/release
  cmake --preset release -DSLOWMO_BUILD_BENCH=ON >/dev/null
  cmake --build --preset release -j "$(nproc)" --target "${targets[@]}"
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$(mktemp -d /tmp/slowmo-bench-XXXXXX)"
trap 'rm -rf "$out"' EXIT

for b in "${benches[@]}"; do
  echo "Running bench_$b..." >&2
  "$build/bench_$b" --benchmark_out="$out/$b.json" --benchmark_out_format=json "$@" >&2
done

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

echo "Running an autopilot round..." >&2
"${pin[@]}" /usr/bin/time -f '{"wallSeconds": %e, "peakKiB": %M}' -o "$out/round.time" \
  "$build/slowmo-arena" --headless --seed 1 --data-dir "$out/round-data" \
  --profile "$out/round-profile.json" --dump-state "$out/round-state.json" >"$out/round.txt"

echo "Timing start-up..." >&2
for i in 1 2 3 4 5; do
  start=$(date +%s%N)
  "${pin[@]}" "$build/slowmo-arena" --headless --frames 1 --seed 1 --data-dir "$out/start-$i" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$out/start.us"
done

if [ "${SLOWMO_BENCH_LADDER:-1}" != 0 ]; then
  for pilot in basic rules search; do
    echo "Running the $pilot pilot's ladder rounds..." >&2
    /usr/bin/time -f '{"wallSeconds": %e, "cpuSeconds": %U, "systemSeconds": %S}' -o "$out/ladder-$pilot.time" \
      "$build/slowmo-arena" --balance 100 --loadout none --seed 1 --pilot "$pilot" \
      --balance-out "$out/ladder-$pilot" >"$out/ladder-$pilot.txt"
  done
  echo "Running a 360-round balance run with the search pilot..." >&2
  /usr/bin/time -f '{"wallSeconds": %e, "cpuSeconds": %U, "systemSeconds": %S}' -o "$out/balance-search.time" \
    "$build/slowmo-arena" --balance 20 --seed 2 --pilot search --balance-out "$out/balance-search" \
    >"$out/balance-search.txt"
fi

if [ "${SLOWMO_BENCH_SERVER:-1}" != 0 ]; then
  echo "Running the server benchmark..." >&2
  SLOWMO_BENCH_BUILD="$build" ./scripts/server-bench.sh --out "$out/server.json" >/dev/null
fi

if [ "${SLOWMO_BENCH_WEB:-1}" != 0 ]; then
  echo "Running the browser benchmark..." >&2
  # A missed goal there is reported in the table below.
  ./scripts/web-bench.sh --out "$out/web.json" >/dev/null || [ -s "$out/web.json" ]
fi

/usr/bin/python3 - "$out" <<'PY'
import json, statistics, sys

out = sys.argv[1]
rows = []

def row(what, figure, goal, ok):
    rows.append((what, figure, goal, "yes" if ok else "NO"))

def info(what, figure):
    rows.append((what, figure, "(for comparison)", "-"))

def load(name):
    with open(f"{out}/{name}") as f:
        return json.load(f)

def results(name):
    runs = [b for b in load(f"{name}.json")["benchmarks"]
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median"]
    # With repetitions, the median stands for the run; without, the one run does.
    by = {}
    for b in runs:
        if b.get("run_type") == "aggregate" or b["run_name"] not in by:
            by[b["run_name"]] = b
    return by

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale

sim = results("sim_bench")
growth = []
for b in sim.values():
    label = (f"{b['enemies']:.0f} enemies, bodies {b['bodies_start']:.0f} -> {b['bodies_end']:.0f} "
             f"(bare {b['bare_bodies_start']:.0f} -> {b['bare_bodies_end']:.0f})")
    growth.append((b["engine_physics_ms"], b["box2d_ms"]))
    row(f"game second, {label}: engine's physics steps / bare Box2D, same bodies made, ended and walked",
        f"{b['engine_physics_ms']:.1f} / {b['box2d_ms']:.1f} ms = {b['ratio_physics']:.2f}x", "<= 1.15x",
        b["ratio_physics"] <= 1.15)
    row(f"game second, {b['enemies']:.0f} enemies: whole engine / bare Box2D with sight rays by layer",
        f"{b['engine_ms']:.1f} / {b['box2d_rays_ms']:.1f} ms = {b['ratio']:.2f}x", "<= 1.3x", b["ratio"] <= 1.3)
    info(f"game second, {b['enemies']:.0f} enemies: whole engine / bare Box2D with b2World::RayCast",
         f"{b['engine_ms']:.1f} / {b['box2d_world_rays_ms']:.1f} ms = {b['ratio_world_rays']:.2f}x")
if len(growth) > 1:
    (e0, b0), (e1, b1) = growth[0], growth[-1]
    g = (e1 / e0) / (b1 / b0)
    row("physics steps' growth, largest crowd / smallest: engine's over bare's",
        f"{e1 / e0:.0f}x / {b1 / b0:.0f}x = {g:.2f}", "<= 1.15 (grows no faster than Box2D)", g <= 1.15)

phys = results("physics_bench")
bare = ms(phys["BM_BareBox2D/iterations:1000"])
for name, label in [("BM_PhysicsWorldStep/iterations:1000", "physics step"), ("BM_EngineFrame/iterations:1000", "engine frame")]:
    if name in phys:
        r = ms(phys[name]) / bare
        row(f"600 bodies: {label} / bare Box2D step", f"{ms(phys[name]) * 1e3:.0f} / {bare * 1e3:.0f} us = {r:.2f}x",
            "<= 1.3x", r <= 1.3)

store = results("store_bench")
read, lookup = store["BM_StoreReadInt"]["real_time"], store["BM_UnorderedMapLookup"]["real_time"]
row("store read / hash map lookup", f"{read:.1f} / {lookup:.1f} ns = {read / lookup:.2f}x", "<= 2x", read / lookup <= 2)
commit = ms(store["BM_StoreCommitSmallBatch"])
row("store commit of a few writes", f"{commit * 1e3:.0f} us", "< 1 ms (beside a 16.7 ms frame)", commit < 1)
big = ms(store["BM_StartWithAMillionKeys/keys:1000000/crashed:0/iterations:3"])
row("start with a 1,000,000-key store: check, load, the recording's copy and first line", f"{big:.0f} ms",
    "< 1000 ms", big < 1000)
info("the same after a crash: its -wal replayed and the whole integrity check",
     f"{ms(store['BM_StartWithAMillionKeys/keys:1000000/crashed:1/iterations:3']):.0f} ms")

render = results("render_bench")
draw = ms(render["DrawArenaFrame"])
row("software draw of an arena frame", f"{draw:.2f} ms", "< 16.7 ms", draw < 16.7)
update = ms(render["UpdateAnimationsAndTrails"])
row("animation and trail update", f"{update * 1e3:.1f} us", "< 1 ms", update < 1)

profile = load("round-profile.json")
game = load("round-state.json")["gameTime"]
sim_s = profile["frame"]["totalMs"] / 1e3
timing = load("round.time")
wall_s, rss = timing["wallSeconds"], timing["peakKiB"] / 1024
row("autopilot round: game time / simulation time", f"{game:.0f} s / {sim_s:.2f} s = {game / sim_s:.0f}x", ">= 100x",
    game / sim_s >= 100)
row("autopilot round: game time / process wall time", f"{game:.0f} s / {wall_s:.2f} s = {game / wall_s:.0f}x",
    ">= 100x", game / wall_s >= 100)
row("autopilot round: peak resident memory", f"{rss:.1f} MiB", "< 64 MiB", rss < 64)
starts = [int(x) / 1e3 for x in open(f"{out}/start.us").read().split()]
start = statistics.median(starts)
row("start to first frame (to exit, median of 5)", f"{start:.0f} ms", "< 250 ms", start < 250)

try:
    web = load("web.json")
except FileNotFoundError:
    web = None
if web:
    f = web["frame"]
    row("browser, 60 s of autopilot play at 1280x720: main thread per frame",
        f"mean {f['meanMs']:.2f} ms (p99 {f['p99Ms']:.2f}, {f['frames']} frames; animation frames every "
        f"{f['intervalMeanMs']:.1f} ms, main thread busy {100 * f['mainThreadShare']:.0f}%)", f"<= {f['goalMs']} ms", f["met"])
    m = web["simulation"]
    row(f"browser: simulation of {m['frames']} headless frames on one core, WebAssembly compiled before the start / native",
        f"{m['web']['runMs']:.0f} / {m['nativeRunMs']:.0f} ms = {m['ratio']:.2f}x (compiling as it runs: "
        f"{m['webTiered']['ratio']:.2f}x; same state: {m['sameState']})",
        f"<= {m['goalRatio']}x", bool(m["met"]) and bool(m["sameState"]))
    d = web["download"]
    row("browser: first visit's bytes on the wire (1.6 Mbit/s, 150 ms, CPU / 4)", f"{d['wireMiB']:.2f} MiB",
        f"<= {d['goalMiB']} MiB", d["met"])
    st = web["start"]
    row("browser: navigation to the first menu frame on screen, same line",
        f"{st['firstVisitMs']:.0f} ms ({st['cachedMs']:.0f} ms cached, unthrottled)", f"<= {st['goalMs']} ms", st["met"])

ladder = []
for pilot in ["basic", "rules", "search"]:
    try:
        summary = load(f"ladder-{pilot}/summary.json")
        timing = load(f"ladder-{pilot}.time")
    except FileNotFoundError:
        continue
    cpu = timing["cpuSeconds"] + timing["systemSeconds"]
    frames = game_s = 0
    for a in summary["arenas"]:
        row_ = a["loadouts"][0]
        if a["arena"] == 0:
            continue
        frames += row_["frames"]
        game_s += row_["gameSeconds"]
        n = row_["played"]
        med, (lo, hi) = row_["medianSurvival"], row_["medianSurvivalInterval"]
        shown = lambda v: "beyond" if v is None else f"{v:.0f}"
        survival = f"{shown(med)} s ({shown(lo)}-{shown(hi)})"
        arena = f"arena {a['arena']}"
        ladder.append((pilot, arena, survival, f"{row_['fellOut']}/{n}", f"{row_['downByBlasts']}/{n}"))
        if pilot == "search":
            ok = med is None or med >= 110
            row(f"search pilot, {arena}: median survival of {n} rounds (120 s cap)", survival, ">= 110 s", ok)
            row(f"search pilot, {arena}: rounds fallen out", f"{row_['fellOut']} of {n}", "< 2%",
                row_["fellOut"] < 0.02 * n)
    if frames:
        per_frame = cpu / frames * 1e3
        info(f"{pilot} pilot: CPU per frame, whole rounds", f"{per_frame:.3f} ms ({game_s / cpu:.0f}x real time)")
        if pilot == "rules":
            row("rules pilot: game time / CPU time, one core", f"{game_s / cpu:.0f}x", ">= 200x", game_s / cpu >= 200)
try:
    big = load("balance-search/summary.json")
    timing = load("balance-search.time")
    blasts = played = 0
    for a in big["arenas"]:
        if a["arena"] == 0:
            continue
        for l in a["loadouts"]:
            blasts += l.get("downByBlasts", 0)
            played += l["played"]
    minutes = timing["wallSeconds"] / 60
    row(f"balance run of {big['rounds']} rounds with the search pilot: wall time", f"{minutes:.1f} min", "<= 10 min",
        minutes <= 10)
    row("search pilot, every loadout: rounds ended by a blast beside it", f"{blasts} of {played}", "< 2%",
        blasts < 0.02 * played)
except FileNotFoundError:
    pass

try:
    server = load("server.json")
except FileNotFoundError:
    server = None
if server:
    reads = {(r.get("engine", "sqlite"), r["read"], r["scores"]): r for r in server["reads"]}
    for (engine, read, n), r in sorted(reads.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
        what = "the top 10" if read == "top" else "own rank and 5 around, a random player each"
        row(f"server reads on {engine}, {what}, {n:,} scores, 4 cores, wrk 32 connections",
            f"{r['rps']:,.0f} req/s, p99 {r['p99Ms']:.2f} ms (load {r.get('load', float('nan')):.1f})",
            ">= 20,000 req/s, p99 <= 5 ms",
            r["rps"] >= 20000 and r["p99Ms"] <= 5 and r["non2xx"] == 0)
    for engine in ("sqlite", "postgres"):
        if (engine, "me", 10000) in reads and (engine, "me", 1000000) in reads:
            small, large = reads[(engine, "me", 10000)], reads[(engine, "me", 1000000)]
            growth = small["rps"] / large["rps"]
            row(f"server on {engine}: own-rank read time, 1,000,000 / 10,000 scores", f"{growth:.2f}x",
                "<= 1.5x (log 1M / log 10k: no faster than logarithmic)", growth <= 1.5)
v = server.get("verification") if server else None
if v:
    row(f"server: verification of {v['roundSeconds']:.0f} s autopilot rounds, one worker on one core",
        f"{v['roundsPerMinutePerCore']:.0f} rounds/min", ">= 400 rounds/min per core", v["roundsPerMinutePerCore"] >= 400)
    row("server: report to ranked, idle queue (median of 15)", f"{v['reportToRankedP50Ms']:.0f} ms", "<= 1000 ms",
        v["reportToRankedP50Ms"] <= 1000)

def table(header, lines):
    widths = [max(len(r[i]) for r in lines + [header]) for i in range(len(header))]
    line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths))
    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in lines:
        print(line(r))

table(("what", "figure", "goal", "met"), rows)
if ladder:
    print("\nThe pilot ladder: 100 rounds a pilot and arena, no power-ups, median survival with its 95% interval:")
    table(("pilot", "arena", "median survival", "fell out", "down by a blast"), ladder)

# Where the time goes: the autopilot round per frame, and each crowd's
# timed game seconds.
phases = ["input", "startUps", "behaviourPhysicsSteps", "physicsSteps", "contactDelivery", "frameUpdates",
          "routines", "lateUpdates", "removals", "frameEnd"]
crowds = list(sim.values())
header = ("phase", "round: mean us/frame", "worst us") + tuple(f"{b['enemies']:.0f} enemies: ms/s" for b in crowds)
lines = []
for p in phases + ["frame"]:
    f = profile["frame"] if p == "frame" else profile["phases"].get(p, {"meanMs": 0, "worstMs": 0})
    sims = tuple(f"{b['engine_ms']:.2f}" if p == "frame" else f"{b.get('ms_' + p, 0):.2f}" for b in crowds)
    lines.append((p, f"{f['meanMs'] * 1e3:.2f}", f"{f['worstMs'] * 1e3:.0f}") + sims)
print()
print(f"Frame profile ({profile['frames']} frames, {profile['physicsSteps']} physics steps in the round):")
table(header, lines)

missed = [r[0] for r in rows if r[3] == "NO"]
if missed:
    print(f"\n{len(missed)} goal(s) missed: " + "; ".join(missed), file=sys.stderr)
    sys.exit(1)
PY
