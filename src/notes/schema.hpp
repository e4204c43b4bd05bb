#pragma once
// The database file's schema and the statements on whole note rows.
#include <string>

namespace quillpad::notes::sql {

inline const std::string kPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

inline const std::string kSchema = R"(CREATE TABLE IF NOT EXISTS notes (
  id TEXT PRIMARY KEY,
  content TEXT NOT NULL DEFAULT '',
  cipher BLOB,
  color TEXT NOT NULL DEFAULT 'amber',
  font_size INTEGER NOT NULL DEFAULT 14,
  opacity REAL NOT NULL DEFAULT 0.98,
  pinned INTEGER NOT NULL DEFAULT 0,
  x REAL,
  y REAL,
  width REAL,
  height REAL,
  ox REAL,
  oy REAL,
  ow REAL,
  oh REAL,
  collapsed INTEGER NOT NULL DEFAULT 0,
  edge TEXT,
  todo INTEGER NOT NULL DEFAULT 0,
  remind_at INTEGER,
  remind_fired INTEGER NOT NULL DEFAULT 0,
  group_id TEXT,
  encrypted INTEGER NOT NULL DEFAULT 0,
  readonly INTEGER NOT NULL DEFAULT 0,
  source TEXT,
  deleted INTEGER NOT NULL DEFAULT 0,
  device TEXT NOT NULL DEFAULT '',
  content_hash TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_notes_deleted ON notes(deleted);
CREATE INDEX IF NOT EXISTS idx_notes_remind ON notes(remind_fired, remind_at);
CREATE TABLE IF NOT EXISTS groups (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT,
  sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS kv (
  k TEXT PRIMARY KEY,
  v TEXT NOT NULL
);
)";

inline const std::string kColumns =
    "id, content, color, font_size, opacity, pinned, x, y, width, height, ox, oy, ow, oh, "
    "collapsed, edge, todo, remind_at, remind_fired, group_id, encrypted, readonly, source, "
    "deleted, device, content_hash, created_at, updated_at";

inline const std::string kSelectById = "SELECT " + kColumns + " FROM notes WHERE id=?1";
inline const std::string kSelectLive =
    "SELECT " + kColumns + " FROM notes WHERE deleted=0 ORDER BY created_at ASC";
inline const std::string kSelectAll =
    "SELECT " + kColumns + " FROM notes ORDER BY updated_at DESC";
inline const std::string kInsert =
    "INSERT INTO notes (" + kColumns +
    ")\n         VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,"
    "?25,?26,?27,?28)";
// The stamp a change stores instead of `given` (an SQL parameter) in an
// UPDATE of one note: a clock that is behind (or behind a peer whose newer
// version of the note was heard of) still makes the change newer than the
// version it replaces, so no other computer takes it for an old one.
// "sync:heard:" + id holds the newest stamp of the note seen in the sync
// folder but not taken. An unchanged stamp stays as it is.
inline std::string forward_stamp(const std::string& given) {
    const std::string floor =
        "max(updated_at, coalesce((SELECT CAST(v AS INTEGER) FROM kv WHERE k = 'sync:heard:' || id), 0))";
    return "CASE WHEN " + given + " <> updated_at AND " + given + " <= " + floor + " THEN 1 + " + floor +
           " ELSE " + given + " END";
}

inline const std::string kUpdate =
    "UPDATE notes SET content=?2, color=?3, font_size=?4, opacity=?5, pinned=?6, x=?7, y=?8, "
    "width=?9, height=?10, ox=?11, oy=?12, ow=?13, oh=?14, collapsed=?15, edge=?16, todo=?17, "
    "remind_at=?18, remind_fired=?19, group_id=?20, encrypted=?21, readonly=?22, source=?23, "
    "deleted=?24, device=?25, content_hash=?26, updated_at=" + forward_stamp("?27") + " WHERE id=?1";

inline const std::string kKvGet = "SELECT v FROM kv WHERE k=?1";
inline const std::string kKvSet =
    "INSERT INTO kv(k,v) VALUES(?1,?2) ON CONFLICT(k) DO UPDATE SET v=?2";

inline const std::string kGroupsList =
    "SELECT id, name, color, sort FROM groups ORDER BY sort ASC, name ASC";
inline const std::string kGroupUpsert =
    "INSERT INTO groups(id,name,color,sort) VALUES(?1,?2,?3,?4)\n"
    "         ON CONFLICT(id) DO UPDATE SET name=?2, color=?3, sort=?4";
inline const std::string kGroupDelete = "DELETE FROM groups WHERE id=?1";
inline const std::string kGroupUnassign = "UPDATE notes SET group_id=NULL WHERE group_id=?1";

}  // namespace quillpad::notes::sql
