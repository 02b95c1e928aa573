// Where the hall keeps its games: SQLite in one file, or PostgreSQL for several servers. Each
// operation promises what it says or returns false with one line saying what went wrong; a game is
// stored only once it is on disk (SQLite: WAL with a full sync at each commit; PostgreSQL: its commit).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A game as the hall lists it.
struct StoredGame {
    int64_t id = 0;
    std::string name;
    int64_t score = 0;
    std::string outcome;  // "lost" or "completed"
    int32_t level = 0;
    int64_t frames = 0;
    uint32_t seed = 0;
    std::string field;      // the date of the daily field the game was played on, or "" for another seed
    int64_t submitted = 0;  // when it was first sent, seconds since 1970 UTC
    std::string recording;  // filled by get only
};

// A verified game to store: everything but the id.
struct NewGame {
    std::string hash;  // SHA-256 of the recording's text, in hex: the same game is stored once
    StoredGame game;
};

// A game stored (or found already stored) and where it stands: ranks from 1, best first; fieldRank 0
// for a game of no daily field.
struct Placed {
    StoredGame game;
    bool created = false;
    int64_t rank = 0;
    int64_t fieldRank = 0;
};

// Which games to list: best first (score, then the earlier sent), `limit` of them, after the game of
// id `after` (0: from the best); `field` a date for that day's table, "" for every game.
struct GameQuery {
    std::string field;
    int64_t after = 0;
    int64_t limit = 0;
};

struct Store {
    std::function<bool(const NewGame&, Placed&, std::string&)> add;
    // games: the page; more: whether games follow it. An `after` that is no stored game is an error.
    std::function<bool(const GameQuery&, std::vector<StoredGame>&, bool&, std::string&)> list;
    // found: whether the game of that id is stored.
    std::function<bool(int64_t, StoredGame&, bool&, std::string&)> get;
    std::function<bool(int64_t, bool&, std::string&)> remove;
    std::function<bool(int64_t, const std::string&, bool&, std::string&)> rename;
    std::function<bool(std::string&)> healthy;  // the database answers
};

// Opens (creating or migrating its tables) the store a --database value names: postgresql://... or
// postgres://... for PostgreSQL, anything else a SQLite file. connections: the most used at once.
bool openStore(const std::string& database, size_t connections, Store& store, std::string& why);
bool openSqliteStore(const std::string& path, size_t connections, Store& store, std::string& why);
bool openPostgresStore(const std::string& uri, size_t connections, Store& store, std::string& why);

// The hex SHA-256 of a recording's text.
std::string recordingHash(const std::string& text);

// The schema and the queries both databases run, written once. Parameters are $1, $2, ...
namespace hall_sql {
// The schema's version this server writes; an older database is migrated up to it at start.
constexpr int SchemaVersion = 1;
// The step from version v - 1 to v (v from 1), for SQLite (sqlite) or PostgreSQL.
const char* migration(int version, bool sqlite);
extern const char* const insertGame;   // $1 hash .. $10 recording; nothing when the hash is stored
extern const char* const gameByHash;   // $1 hash
extern const char* const gameById;     // $1 id, the recording last
extern const char* const rankOf;       // $1 score, $2 id: the games before it
extern const char* const fieldRankOf;  // $1 score, $2 id, $3 field
extern const char* const listAll;      // $1 score, $2 id: after that place; $3 limit
extern const char* const listField;    // as listAll, $4 field
extern const char* const removeGame;   // $1 id
extern const char* const renameGame;   // $1 id, $2 name
}  // namespace hall_sql

// The SQL text with PostgreSQL's $N parameters written as SQLite's ?N.
std::string sqliteParameters(const char* sql);
