#!/usr/bin/env bash
# Builds the release preset's benchmarks and the game, runs every benchmark
# and three headless runs of the program, and prints one table of figures
# with their goals. Extra arguments go to every benchmark program (try
# --benchmark_repetitions=5 on a busy machine).
#
# The program runs pinned to one core: the autopilot round (realtime factor,
# peak memory), and five single-frame runs from a fresh data folder (start to
# first frame, measured to the process's exit, so an upper bound).
# SLOWMO_BENCH_BUILD=DIR builds in another folder with the same settings.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
benches=(sim_bench physics_bench store_bench render_bench)
targets=(slowmo-arena "${benches[@]/#/bench_}")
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
"${pin[@]}" /usr/bin/time -v -o "$out/round.time" "$build/slowmo-arena" --headless --seed 1 \
  --data-dir "$out/round-data" >"$out/round.txt"

echo "Timing start-up..." >&2
for i in 1 2 3 4 5; do
  start=$(date +%s%N)
  "${pin[@]}" "$build/slowmo-arena" --headless --frames 1 --seed 1 --data-dir "$out/start-$i" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$out/start.us"
done

/usr/bin/python3 - "$out" <<'PY'
import json, re, statistics, sys

out = sys.argv[1]
rows = []

def row(what, figure, goal, ok):
    rows.append((what, figure, goal, "yes" if ok else "NO"))

def results(name):
    with open(f"{out}/{name}.json") as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median"]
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
ratios = []
for name, b in sim.items():
    size = re.search(r"enemies:(\d+)/bullets:(\d+)", name)
    label = f"{size.group(1)} enemies, {size.group(2)} bullets" if size else name
    ratios.append(b["ratio_walk"])
    row(f"game second, {label}: engine / bare Box2D",
        f"{b['engine_ms']:.1f} / {b['box2d_ms']:.1f} ms = {b['ratio']:.2f}x", "<= 1.3x", b["ratio"] <= 1.3)
    row(f"game second, {label}: engine / Box2D with the walk",
        f"{b['engine_ms']:.1f} / {b['box2d_walk_ms']:.1f} ms = {b['ratio_walk']:.2f}x", "<= 1.3x",
        b["ratio_walk"] <= 1.3)
if len(ratios) > 1:
    growth = ratios[-1] / ratios[0]
    row("ratio growth, largest crowd / smallest", f"{growth:.2f}", "<= 1.1 (grows no faster than Box2D)",
        growth <= 1.1)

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

render = results("render_bench")
draw = ms(render["DrawArenaFrame"])
row("software draw of an arena frame", f"{draw:.2f} ms", "< 16.7 ms", draw < 16.7)
update = ms(render["UpdateAnimationsAndTrails"])
row("animation and trail update", f"{update * 1e3:.1f} us", "< 1 ms", update < 1)

text = open(f"{out}/round.txt").read()
game = float(re.search(r"frames, ([0-9.]+) s of game time", text).group(1))
mean, frames = re.search(r"Simulation per frame: mean ([0-9.]+) ms, worst [0-9.]+ ms over (\d+) frames", text).groups()
sim_s = float(mean) * int(frames) / 1e3
timing = open(f"{out}/round.time").read()
wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([0-9.]+)", timing)
wall_s = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing).group(1)) / 1024
row("autopilot round: game time / simulation time", f"{game:.0f} s / {sim_s:.2f} s = {game / sim_s:.0f}x", ">= 100x",
    game / sim_s >= 100)
row("autopilot round: game time / process wall time", f"{game:.0f} s / {wall_s:.2f} s = {game / wall_s:.0f}x",
    ">= 100x", game / wall_s >= 100)
row("autopilot round: peak resident memory", f"{rss:.1f} MiB", "< 64 MiB", rss < 64)
starts = [int(x) / 1e3 for x in open(f"{out}/start.us").read().split()]
start = statistics.median(starts)
row("start to first frame (to exit, median of 5)", f"{start:.0f} ms", "< 250 ms", start < 250)

widths = [max(len(r[i]) for r in rows + [("what", "figure", "goal", "met")]) for i in range(4)]
line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths))
print(line(("what", "figure", "goal", "met")))
print("  ".join("-" * w for w in widths))
for r in rows:
    print(line(r))
PY
