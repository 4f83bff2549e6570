#!/usr/bin/env bash
# Writes a starting corpus for each fuzz target under the given folder:
# the shipped scenes (each behind the byte that picks its build index), a
# store file of this build's schema and an empty one, and replays taken from
# the format's own examples; and for each a depth bomb (JSON nested far
# deeper than any file the game reads, or for the store a schema whose
# expression nests near the limit of SQLite's parser), within 64 KB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: make_seeds.sh OUTDIR}"
mkdir -p "$out/scene_loader" "$out/store_open" "$out/replay_reader" "$out/tuning_overlay" "$out/api_request"

index=0
for scene in menu arena1 arena2 arena3; do
  { printf "\\x0$index"; cat "$root/assets/scenes/$scene.json"; } > "$out/scene_loader/$scene"
  index=$((index + 1))
done
for scene in "$root"/tests/data/loader/*/scenes/*.json; do
  { printf '\x01'; cat "$scene"; } > "$out/scene_loader/fixture-$(basename "$scene" .json)"
done
/usr/bin/python3 - "$out/scene_loader" <<'PY'
import sys
head = '{"format": 1, "name": "a", "index": 1, "objects": ['
open(f"{sys.argv[1]}/bomb-children", "w").write(
    "\x01" + head + '{"name": "o", "children": [' * 2000 + "]}" * 2000 + "]}")
open(f"{sys.argv[1]}/bomb-field", "w").write(
    "\x01" + head + '{"name": "P", "components": [{"kind": "BoxCollider", "size": ' + "[" * 30000 + "]" * 30000
    + "}]}]}")
PY

: > "$out/store_open/empty"
/usr/bin/python3 - "$out/store_open/valid" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE progress(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN ('int','text')), value);
INSERT INTO meta(name, value) VALUES('format', 1);
INSERT INTO progress VALUES('Coin', 'int', 89), ('CurrentGun', 'text', 'glock'), ('HighScore', 'int', 2400);
""")
db.commit()
db.close()
PY
/usr/bin/python3 - "$out/store_open/bomb" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE progress(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN ('int','text')), value);
INSERT INTO meta(name, value) VALUES('format', 1);
""")
db.execute("CREATE VIEW deep AS SELECT " + "(" * 80 + "1" + ")" * 80)
db.execute("INSERT INTO progress VALUES('CurrentGun', 'text', ?)", ("[" * 20000 + "]" * 20000,))
db.commit()
db.close()
PY

# Every example block of the replay format that starts with a header line.
/usr/bin/python3 - "$root/docs/replay-format.md" "$out/replay_reader" <<'PY'
import sys
lines, block, blocks = open(sys.argv[1]).read().splitlines(), [], []
for line in lines + [""]:
    if line.startswith("    "):
        block.append(line[4:])
    else:
        if block and block[0].startswith('{"format"'):
            blocks.append("\n".join(block) + "\n")
        block = []
header = '{"format":1,"seed":7,"scene":1}\n'
blocks.append(header + '{"f":1}\n{"f":2,"repeat":30,"l":[0.5,0],"r":[-1,0]}\n{"press":["HUD/RiseScreen/Decline"]}\n')
blocks.append(header + '{"f":1,"l":' + "[" * 30000 + "]" * 30000 + '}\n')
# Runs that start in the menu and press their way on: into a round, the shop
# with coins to spend, an advert that fills at once, the settings.
menu = '{"format":1,"seed":3,"scene":0,"store":{"Coin":500,"CurrentGun":"uzi"}}\n'
ads = ('{"format":1,"seed":4,"scene":0,"ads":{"loadDelay":0,"fillRate":1,"reward":{"type":"coins","amount":10},'
       '"countdown":0,"seed":1,"units":{"app":"a","interstitial":"i","coin":"c","revive":"r"}}}\n')
blocks.append(menu + '{"f":1}\n{"press":["UI/MainMenuScreen/Play"]}\n{"repeat":4,"l":[1,0],"r":[0,1]}\n')
blocks.append(menu + '{"press":["UI/MainMenuScreen/Shop"]}\n{"repeat":2}\n{"press":["UI/ShopScreen/Tabs/Guns"]}\n{"press":["UI/ShopScreen/GunsTab/Weapon3"]}\n'
              '{"press":["UI/ShopScreen/Tabs/Skins"]}\n{"press":["UI/ShopScreen/SkinTab/Skin2"]}\n')
blocks.append(ads + '{"press":["UI/MainMenuScreen/EarnCoins"]}\n{"repeat":6,"dt":0.3}\n')
blocks.append(menu + '{"press":["UI/MainMenuScreen/OpenSettings"]}\n{"press":["Settings/Screen/MasterVolume/Less"]}\n'
              '{"press":["Settings/Screen/StickLayout/Switch"]}\n{"scene":2,"l":[0,-1]}\n{"repeat":3,"dt":0}\n')
for n, text in enumerate(blocks):
    open(f"{sys.argv[2]}/example-{n}", "w").write(text)
PY
# Designers' files: the shipped table itself, every JSON block of the tuning
# format's page, and a depth bomb.
cp "$root/assets/tuning.json" "$out/tuning_overlay/shipped"
/usr/bin/python3 - "$root/docs/tuning-format.md" "$out/tuning_overlay" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
found = re.findall(r"`(\{\"[^`]*\})`", text) + re.findall(r"```json\n(.*?)```", text, re.S)
for n, block in enumerate(found):
    open(f"{sys.argv[2]}/example-{n}", "w").write(block)
open(f"{sys.argv[2]}/bomb", "w").write('{"weapons": ' + "[" * 30000 + "]" * 30000 + "}")
PY

# Requests to the server: the first byte picks the kind, then the body.
/usr/bin/python3 - "$out/api_request" <<'PY'
import json, sys
out = sys.argv[1]
header = '{"format":1,"version":"0.1.0","seed":5,"scene":0,"store":{"Coin":5,"WeaponID":2,"Weapon2":1}}\n'
seeds = {
    "sign-in": b"\x00" + json.dumps({"secret": "0123456789abcdef" * 2}).encode(),
    "name": b"\x01" + json.dumps({"name": "Zo\u00eb"}).encode(),
    "report": b"\x02" + json.dumps({"score": 5, "recording": header + '{"f":1}\n{"repeat":40,"l":[0.5,0]}\n'}).encode(),
    "report-bomb": b"\x02" + json.dumps({"score": 5, "recording": header + "[" * 30000 + "]" * 30000}).encode(),
    "bearer": b"\x03Bearer " + b"0123456789abcdef" * 2,
}
for name, data in seeds.items():
    open(f"{out}/{name}", "wb").write(data)
PY
echo "Seeds in $out"
