// The hall's games in one SQLite file: WAL, a full sync at each commit, one writer at a time and a
// few readers beside it, every query a prepared statement kept per connection.
#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "hall/store.h"

namespace {

// Owns its database handle and its statements. A copy would close the same handle twice, so
// connections stay in place: the writer inside the store, each reader behind a unique_ptr.
struct Connection {
    sqlite3* db = nullptr;
    // The keys are pointers compared by address, not by characters, so each query must come from a
    // constant that keeps its address; a buffer reused for other text would find the wrong
    // statement.
    std::map<const char*, sqlite3_stmt*> prepared;  // by the query's text in hall_sql
    ~Connection()
    {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        for (auto& p : prepared) sqlite3_finalize(p.second);
        sqlite3_close(db);
    }
};

struct SqliteStore {
    std::mutex writing;  // held by the one writer at a time
    Connection writer;
    std::mutex lock;                                   // guards idle
    std::condition_variable freed;                     // told when a reader is handed back
    std::vector<Connection*> idle;                     // readers not in use
    std::vector<std::unique_ptr<Connection>> readers;  // all of them, opened at start
};

// One step's failure as a line: the database's own message.
bool failed(Connection& c, std::string& why)
{
    // SQLite keeps only the latest error of a connection, so this has to run before another query
    // is tried on it. Returning false lets callers write "succeeded || failed(c, why)".
    why = std::string("database: ") + sqlite3_errmsg(c.db);
    return false;
}

// The query's statement on this connection, prepared the first time, ready for new values.
sqlite3_stmt* statement(Connection& c, const char* sql)
{
    auto found = c.prepared.find(sql);
    if (found != c.prepared.end()) {
        // A reset alone keeps the old values bound, hence the clearing as well.
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* s = nullptr;
    // A query that fails to prepare is not kept in the map, so the next call tries it again.
    if (sqlite3_prepare_v2(c.db, sqliteParameters(sql).c_str(), -1, &s, nullptr) != SQLITE_OK) return nullptr;
    c.prepared[sql] = s;
    return s;
}

void bindAll(sqlite3_stmt*, int) {}
// Declared ahead because the string overload may hand the rest of its values to this one, and a
// template finds a function of this unnamed namespace only if it is declared before it.
template <typename... Rest>
void bindAll(sqlite3_stmt* s, int at, int64_t value, Rest... rest);
// The empty-to-NULL rule holds for each text value, not just the field. SQLITE_TRANSIENT makes
// SQLite take its own copy: the values are passed on by value, and those copies are gone before
// the statement is stepped.
template <typename... Rest>
void bindAll(sqlite3_stmt* s, int at, const std::string& value, Rest... rest)
{
    // An empty field is no field: NULL, which no date's table matches.
    if (value.empty()) sqlite3_bind_null(s, at);
    else sqlite3_bind_text(s, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    // SQLite numbers parameters from 1, so list's values land as score 1, id 2, limit + 1 at 3 and
    // field 4.
    bindAll(s, at + 1, rest...);
}
template <typename... Rest>
void bindAll(sqlite3_stmt* s, int at, int64_t value, Rest... rest)
{
    sqlite3_bind_int64(s, at, value);
    bindAll(s, at + 1, rest...);
}

// Runs a query that gives no rows.
template <typename... Values>
bool run(Connection& c, const char* sql, std::string& why, Values... values)
{
    sqlite3_stmt* s = statement(c, sql);
    if (!s) return failed(c, why);
    bindAll(s, 1, values...);
    const int result = sqlite3_step(s);
    // Reset on failure too, so that no unfinished statement holds a transaction open; the step's
    // error message survives it.
    sqlite3_reset(s);
    return result == SQLITE_DONE || failed(c, why);
}

// Runs a query that gives one number.
template <typename... Values>
bool count(Connection& c, const char* sql, int64_t& out, std::string& why, Values... values)
{
    sqlite3_stmt* s = statement(c, sql);
    if (!s) return failed(c, why);
    bindAll(s, 1, values...);
    if (sqlite3_step(s) != SQLITE_ROW) return failed(c, why);
    out = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return true;
}

// A NULL column comes back as an empty string, the reverse of what bindAll stores. The text is
// fetched before its length, so that the byte count is that of the UTF-8 form, and copied because
// SQLite's pointer lasts only until the next step.
std::string textAt(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// Runs a query of games (hall_sql's columns, the recording after them when withRecording).
template <typename... Values>
bool games(Connection& c, const char* sql, std::vector<StoredGame>& out, bool withRecording, std::string& why,
           Values... values)
{
    sqlite3_stmt* s = statement(c, sql);
    if (!s) return failed(c, why);
    bindAll(s, 1, values...);
    int result = 0;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        StoredGame g;
        g.id = sqlite3_column_int64(s, 0);
        g.name = textAt(s, 1);
        g.score = sqlite3_column_int64(s, 2);
        g.outcome = textAt(s, 3);
        g.level = sqlite3_column_int(s, 4);
        g.frames = sqlite3_column_int64(s, 5);
        // Stored as a 64-bit number, so a seed above 2147483647 comes back with its 32 bits
        // unchanged.
        g.seed = static_cast<uint32_t>(sqlite3_column_int64(s, 6));
        g.field = textAt(s, 7);
        g.submitted = sqlite3_column_int64(s, 8);
        if (withRecording) g.recording = textAt(s, 9);
        // Rows are added to whatever out already holds, and stay there if a later step fails;
        // callers that count them must start with an empty vector.
        out.push_back(std::move(g));
    }
    // Ends the read, so an idle reader does not pin an old view of the log.
    sqlite3_reset(s);
    return result == SQLITE_DONE || failed(c, why);
}

bool exec(Connection& c, const char* sql, std::string& why)
{
    return sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || failed(c, why);
}

bool openConnection(Connection& c, const std::string& path, std::string& why)
{
    // With NOMUTEX SQLite does not guard the connection itself: one thread at a time may use it,
    // which the writing mutex and the idle list ensure. Even a failed open usually leaves a
    // handle, which gives the message and is closed by the destructor.
    if (sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        why = path + ": " + (c.db ? sqlite3_errmsg(c.db) : "cannot be opened");
        return false;
    }
    // A commit returns once the log is synced to disk; readers never wait for the writer.
    return exec(c, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=10000;", why);
}

// The schema brought to this server's version, in one transaction.
bool migrate(Connection& c, std::string& why)
{
    // IMMEDIATE takes the write lock before the version is read, so a second process opening the
    // file waits and then sees the finished schema. An early return leaves the transaction open;
    // closing the connection undoes it.
    if (!exec(c, "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL);", why))
        return false;
    int64_t rows = 0, version = 0;
    // Counted first because count() treats a query without rows as a failure, which reading the
    // version of a new table would be.
    if (!count(c, "SELECT COUNT(*) FROM hall_schema", rows, why)) return false;
    if (rows == 0 && !run(c, "INSERT INTO hall_schema (version) VALUES (0)", why)) return false;
    if (!count(c, "SELECT version FROM hall_schema", version, why)) return false;
    if (version > hall_sql::SchemaVersion) {
        // Rolled back before why is written, since a failing rollback would overwrite the message.
        exec(c, "ROLLBACK", why);
        why = "the database's schema is version " + std::to_string(version) + ", newer than this server's " +
              std::to_string(hall_sql::SchemaVersion);
        return false;
    }
    // From version 1 to 3 this runs migrations 2 and 3; at the current version it runs none.
    for (int v = static_cast<int>(version) + 1; v <= hall_sql::SchemaVersion; ++v)
        if (!exec(c, hall_sql::migration(v, true), why)) return false;
    return run(c, "UPDATE hall_schema SET version = $1", why, int64_t{hall_sql::SchemaVersion}) &&
           exec(c, "COMMIT", why);
}

// A reader for the length of a query, handed back when it goes.
struct Reader {
    SqliteStore& store;
    Connection* c;
    explicit Reader(SqliteStore& s) : store(s)
    {
        std::unique_lock<std::mutex> held(store.lock);
        // Waits without a time limit. A thread already holding a Reader must not take another: in
        // a pool of one it would wait for itself.
        store.freed.wait(held, [&] { return !store.idle.empty(); });
        c = store.idle.back();
        store.idle.pop_back();
    }
    ~Reader()
    {
        {
            std::lock_guard<std::mutex> held(store.lock);
            store.idle.push_back(c);
        }
        store.freed.notify_one();
    }
};

bool add(SqliteStore& s, const NewGame& n, Placed& placed, std::string& why)
{
    // Held to the end, so no other thread's statement gets into this transaction or changes the
    // count sqlite3_changes reads.
    std::lock_guard<std::mutex> held(s.writing);
    Connection& c = s.writer;
    const StoredGame& g = n.game;
    std::vector<StoredGame> found;
    // Looked for before the insert, so that sending a game again takes no id.
    const bool ok =
        exec(c, "BEGIN IMMEDIATE", why) && games(c, hall_sql::gameByHash, found, false, why, n.hash) &&
        (!found.empty() ||
         (run(c, hall_sql::insertGame, why, n.hash, g.name, g.score, g.outcome, int64_t{g.level}, g.frames,
              int64_t{g.seed}, g.field, g.submitted, g.recording) &&
          (placed.created = sqlite3_changes(c.db) == 1, true) &&
          games(c, hall_sql::gameByHash, found, false, why, n.hash))) &&
        !found.empty() && count(c, hall_sql::rankOf, placed.rank, why, found[0].score, found[0].id) &&
        (found[0].field.empty() || count(c, hall_sql::fieldRankOf, placed.fieldRank, why, found[0].score,
                                         found[0].id, found[0].field)) &&
        exec(c, "COMMIT", why);
    if (!ok) {
        // The rollback's own error goes to a separate string, keeping the first reason. If why is
        // still empty, no step failed and the second lookup simply found nothing.
        std::string ignored;
        exec(c, "ROLLBACK", ignored);
        if (why.empty()) why = "database: the game was not found after storing it";
        return false;
    }
    placed.game = found[0];
    // The queries' numbers start from 0, places from 1: a result of 0 is first place. Without a
    // field, fieldRank is left as the caller had it.
    placed.rank += 1;
    if (!placed.game.field.empty()) placed.fieldRank += 1;
    return true;
}

bool list(SqliteStore& s, const GameQuery& q, std::vector<StoredGame>& out, bool& more, std::string& why)
{
    Reader r(s);
    // From the best: a place before every score.
    int64_t score = int64_t{1} << 40, id = 0;
    if (q.after != 0) {
        std::vector<StoredGame> after;
        if (!games(*r.c, hall_sql::gameById, after, false, why, q.after)) return false;
        if (after.empty()) return why = "after: no game " + std::to_string(q.after), false;
        score = after[0].score, id = after[0].id;
    }
    const bool ok = q.field.empty()
                        ? games(*r.c, hall_sql::listAll, out, false, why, score, id, q.limit + 1)
                        : games(*r.c, hall_sql::listField, out, false, why, score, id, q.limit + 1, q.field);
    // One row beyond the limit was asked for: with a limit of 20, a 21st row sets more and is
    // dropped, while 20 or fewer mean the list ends here.
    more = ok && static_cast<int64_t>(out.size()) > q.limit;
    if (more) out.pop_back();
    return ok;
}

}  // namespace

bool openSqliteStore(const std::string& path, size_t connections, Store& store, std::string& failure)
{
    auto s = std::make_shared<SqliteStore>();
    if (!openConnection(s->writer, path, failure) || !migrate(s->writer, failure)) return false;
    // At least one reader even when 0 is asked for, or the first query would wait forever.
    for (size_t i = 0; i < (connections ? connections : 1); ++i) {
        s->readers.push_back(std::make_unique<Connection>());
        if (!openConnection(*s->readers.back(), path, failure)) return false;
        // The pointer stays good as readers grows, because the vector moves the unique_ptrs and
        // not the connections.
        s->idle.push_back(s->readers.back().get());
    }
    // Each function holds a share of the store, so the connections close when the last of them is
    // gone. They are set only after all opening succeeded; a failure leaves the caller's store
    // untouched.
    store.add = [s](const NewGame& n, Placed& p, std::string& why) { return add(*s, n, p, why); };
    store.list = [s](const GameQuery& q, std::vector<StoredGame>& out, bool& more, std::string& why) {
        return list(*s, q, out, more, why);
    };
    store.get = [s](int64_t id, StoredGame& g, bool& found, std::string& why) {
        Reader r(*s);
        std::vector<StoredGame> out;
        if (!games(*r.c, hall_sql::gameById, out, true, why, id)) return false;
        // A missing game is not an error: the call returns true with found false.
        found = !out.empty();
        if (found) g = out[0];
        return true;
    };
    store.remove = [s](int64_t id, bool& found, std::string& why) {
        std::lock_guard<std::mutex> held(s->writing);
        if (!run(s->writer, hall_sql::removeGame, why, id)) return false;
        // Read under the same lock as the statement, as another write would replace the count.
        // With no BEGIN, the change was committed when its step finished.
        found = sqlite3_changes(s->writer.db) == 1;
        return true;
    };
    store.rename = [s](int64_t id, const std::string& name, bool& found, std::string& why) {
        std::lock_guard<std::mutex> held(s->writing);
        if (!run(s->writer, hall_sql::renameGame, why, id, name)) return false;
        found = sqlite3_changes(s->writer.db) == 1;
        return true;
    };
    store.healthy = [s](std::string& why) {
        Reader r(*s);
        int64_t one = 0;
        return count(*r.c, "SELECT 1", one, why);
    };
    return true;
}
