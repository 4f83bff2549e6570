#!/usr/bin/python3
"""Fills a leaderboard server's SQLite store with N verified scores, for the
benchmarks: N accounts (account i's secret is "%032x" % i), each with one
verified report on the all-time board and on this week's.

    server-board-fill.py STORE N

The store must have been made by the server (its schema)."""
import hashlib, sqlite3, sys, time

path, count = sys.argv[1], int(sys.argv[2])
now = int(time.time())
days = now // 86400
week = (days + 3) // 7
db = sqlite3.connect(path)
db.execute("PRAGMA synchronous=OFF")
with db:
    db.executemany(
        "INSERT INTO accounts(id, secret_hash, name, created_at) VALUES(?, ?, ?, ?)",
        ((i, hashlib.sha256(b"%032x" % i).digest(), f"Player{i}", now) for i in range(1, count + 1)))
    # Scores spread with ties: about 1 in 4 shares its score with another.
    score = lambda i: (i * 7919) % (count * 3 // 4 + 1)
    db.executemany(
        "INSERT INTO reports(id, account, score, recording, recording_sha256, status, reported_at, verified_at) "
        "VALUES(?, ?, ?, x'', ?, 'verified', ?, ?)",
        ((i, i, score(i), hashlib.sha256(b"").digest(), now, now) for i in range(1, count + 1)))
    for period in (-1, week):
        db.executemany(
            "INSERT INTO board(period, account, neg_score, achieved_at, report) VALUES(?, ?, ?, ?, ?)",
            ((period, i, -score(i), now - i % 1000, i) for i in range(1, count + 1)))
    # The bucket counts the ranks are read from, as the server's migration makes them.
    db.execute("DELETE FROM board_counts")
    for level in range(4):
        db.execute(f"INSERT INTO board_counts SELECT period, {level}, (-neg_score) >> {8 * level}, count(*) "
                   "FROM board GROUP BY period, 3")
db.execute("ANALYZE")
db.close()
