"""Reference for the change-log append: Python's sqlite3 executemany of the same rows
in one transaction, into the app's schema with its pragmas.
Usage: append_floor.py DBPATH ROWS.json  (rows as [hlc, entity, id, field, value_json])
Prints the milliseconds of the transaction."""
import json
import sqlite3
import sys
import time

SCHEMA = """
CREATE TABLE IF NOT EXISTS changes (hlc TEXT PRIMARY KEY NOT NULL, entity TEXT, id TEXT,
  field TEXT, value_json TEXT, synced INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);
CREATE INDEX IF NOT EXISTS changes_page_content ON changes (id, hlc)
  WHERE entity = 'page' AND field = 'content';
"""

db_path, rows_path = sys.argv[1], sys.argv[2]
with open(rows_path, encoding="utf-8") as source:
    rows = json.load(source)
db = sqlite3.connect(db_path)
db.execute("PRAGMA journal_mode = WAL")
db.executescript(SCHEMA)
start = time.perf_counter()
with db:
    db.executemany(
        "INSERT OR IGNORE INTO changes (hlc, entity, id, field, value_json) VALUES (?, ?, ?, ?, ?)",
        rows,
    )
print((time.perf_counter() - start) * 1000)
db.close()
