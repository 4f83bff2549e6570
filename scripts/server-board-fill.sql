-- Fills a leaderboard server's PostgreSQL store with :n verified scores, as
-- scripts/server-board-fill.py does for SQLite: account i's secret is i in
-- 32 hexadecimal digits, one verified report each, on the all-time board and
-- on this week's. Run with psql -v n=N after the server made the schema.
\set ON_ERROR_STOP on
BEGIN;
INSERT INTO accounts(id, secret_hash, name, created_at)
  SELECT i, sha256(convert_to(lpad(to_hex(i), 32, '0'), 'UTF8')), 'Player' || i, extract(epoch FROM now())::bigint
  FROM generate_series(1, :n) i;
INSERT INTO reports(id, account, score, recording, recording_sha256, status, reported_at, verified_at)
  SELECT i, i, (i::bigint * 7919) % (:n * 3 / 4 + 1), '', sha256(''), 'verified', 0, 0 FROM generate_series(1, :n) i;
INSERT INTO board(period, account, neg_score, achieved_at, report, name)
  SELECT p, i, -((i::bigint * 7919) % (:n * 3 / 4 + 1)), extract(epoch FROM now())::bigint - i % 1000, i, 'Player' || i
  FROM generate_series(1, :n) i,
       (VALUES (-1::bigint), (((extract(epoch FROM now())::bigint / 86400) + 3) / 7)) AS periods(p);
INSERT INTO board_counts SELECT period, l, (-neg_score) >> (8 * l), count(*)
  FROM board, generate_series(0, 3) l GROUP BY period, l, 3;
SELECT setval('accounts_id_seq', :n), setval('reports_id_seq', :n);
COMMIT;
-- As a board in use is: its statistics made and its pages marked visible
-- for index-only reads.
VACUUM ANALYZE;
