// The hall's games in PostgreSQL, shared by every server on it: a pool of connections, each with the
// queries prepared once; a connection found broken is opened again for the next query.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>

#include "hall/store.h"

namespace {

// Every query the store runs, prepared on each connection under these names.
const std::pair<const char*, const char* const*> queries[] = {
    {"insert", &hall_sql::insertGame},      {"by_hash", &hall_sql::gameByHash},
    {"by_id", &hall_sql::gameById},         {"rank", &hall_sql::rankOf},
    {"field_rank", &hall_sql::fieldRankOf}, {"list_all", &hall_sql::listAll},
    {"list_field", &hall_sql::listField},   {"remove", &hall_sql::removeGame},
    {"rename", &hall_sql::renameGame},
};

struct PostgresStore {
    std::string uri;
    std::mutex lock;                                      // guards idle
    std::condition_variable freed;                        // told when a connection is handed back
    std::vector<std::unique_ptr<pqxx::connection>> idle;  // connections not in use (null: to be opened)
};

std::unique_ptr<pqxx::connection> connect(const std::string& uri)
{
    auto c = std::make_unique<pqxx::connection>(uri);
    for (const auto& q : queries) c->prepare(q.first, *q.second);
    return c;
}

// The first line of a database's message.
std::string firstLine(const char* what)
{
    std::string line = what;
    const size_t end = line.find('\n');
    return "database: " + (end == std::string::npos ? line : line.substr(0, end));
}

// Runs body(connection) on a connection of the pool; false with the database's message when it
// throws. A connection that broke is dropped, and opened anew when next taken.
template <typename Body>
bool withConnection(PostgresStore& s, std::string& why, Body body)
{
    std::unique_ptr<pqxx::connection> c;
    {
        std::unique_lock<std::mutex> held(s.lock);
        s.freed.wait(held, [&] { return !s.idle.empty(); });
        c = std::move(s.idle.back());
        s.idle.pop_back();
    }
    bool ok = false;
    try {
        if (!c || !c->is_open()) c = connect(s.uri);
        ok = body(*c);
    } catch (const pqxx::broken_connection& e) {
        why = firstLine(e.what());
        c.reset();
    } catch (const std::exception& e) {
        why = firstLine(e.what());
    }
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.idle.push_back(std::move(c));
    }
    s.freed.notify_one();
    return ok;
}

StoredGame gameOf(const pqxx::row& row, bool withRecording)
{
    StoredGame g;
    g.id = row[0].as<int64_t>();
    g.name = row[1].as<std::string>();
    g.score = row[2].as<int64_t>();
    g.outcome = row[3].as<std::string>();
    g.level = row[4].as<int32_t>();
    g.frames = row[5].as<int64_t>();
    g.seed = static_cast<uint32_t>(row[6].as<int64_t>());
    g.field = row[7].is_null() ? std::string() : row[7].as<std::string>();
    g.submitted = row[8].as<int64_t>();
    if (withRecording) g.recording = row[9].as<std::string>();
    return g;
}

// A field as a parameter: none is NULL.
const char* fieldParameter(const std::string& field) { return field.empty() ? nullptr : field.c_str(); }

bool migrate(pqxx::connection& c, std::string& why)
{
    pqxx::work w(c);
    // Servers started at once on one database migrate it one after the other.
    w.exec("SELECT pg_advisory_xact_lock(74100261)");
    w.exec("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
    pqxx::result r = w.exec("SELECT version FROM hall_schema");
    if (r.empty()) w.exec("INSERT INTO hall_schema (version) VALUES (0)");
    const int version = r.empty() ? 0 : r[0][0].as<int>();
    if (version > hall_sql::SchemaVersion) {
        why = "the database's schema is version " + std::to_string(version) + ", newer than this server's " +
              std::to_string(hall_sql::SchemaVersion);
        return false;
    }
    for (int v = version + 1; v <= hall_sql::SchemaVersion; ++v) w.exec(hall_sql::migration(v, false));
    w.exec("UPDATE hall_schema SET version = " + std::to_string(hall_sql::SchemaVersion));
    w.commit();
    return true;
}

bool add(PostgresStore& s, const NewGame& n, Placed& placed, std::string& why)
{
    return withConnection(s, why, [&](pqxx::connection& c) {
        pqxx::work w(c);
        const StoredGame& g = n.game;
        // Looked for before the insert, so that sending a game again takes no id (but when two servers
        // store the same new game at once: then the second insert does nothing).
        pqxx::result found = w.exec_prepared("by_hash", n.hash);
        if (found.empty()) {
            const pqxx::result inserted =
                w.exec_prepared("insert", n.hash, g.name, g.score, g.outcome, g.level, g.frames,
                                int64_t{g.seed}, fieldParameter(g.field), g.submitted, g.recording);
            placed.created = inserted.affected_rows() == 1;
            found = w.exec_prepared("by_hash", n.hash);
        }
        if (found.empty()) return why = "database: the game was not found after storing it", false;
        placed.game = gameOf(found[0], false);
        const StoredGame& p = placed.game;
        placed.rank = w.exec_prepared("rank", p.score, p.id)[0][0].as<int64_t>() + 1;
        if (!p.field.empty())
            placed.fieldRank = w.exec_prepared("field_rank", p.score, p.id, p.field)[0][0].as<int64_t>() + 1;
        w.commit();
        return true;
    });
}

bool list(PostgresStore& s, const GameQuery& q, std::vector<StoredGame>& out, bool& more, std::string& why)
{
    return withConnection(s, why, [&](pqxx::connection& c) {
        pqxx::read_transaction w(c);
        // From the best: a place before every score.
        int64_t score = int64_t{1} << 40, id = 0;
        if (q.after != 0) {
            const pqxx::result after = w.exec_prepared("by_id", q.after);
            if (after.empty()) return why = "after: no game " + std::to_string(q.after), false;
            score = after[0][2].as<int64_t>(), id = q.after;
        }
        const pqxx::result rows = q.field.empty()
                                      ? w.exec_prepared("list_all", score, id, q.limit + 1)
                                      : w.exec_prepared("list_field", score, id, q.limit + 1, q.field);
        for (const pqxx::row& row : rows) out.push_back(gameOf(row, false));
        more = static_cast<int64_t>(out.size()) > q.limit;
        if (more) out.pop_back();
        return true;
    });
}

// Runs an update of one game by id; found: whether it was there.
template <typename... Values>
bool change(PostgresStore& s, const char* query, bool& found, std::string& why, Values... values)
{
    return withConnection(s, why, [&](pqxx::connection& c) {
        pqxx::work w(c);
        found = w.exec_prepared(query, values...).affected_rows() == 1;
        w.commit();
        return true;
    });
}

}  // namespace

bool openPostgresStore(const std::string& uri, size_t connections, Store& store, std::string& failure)
{
    auto s = std::make_shared<PostgresStore>();
    s->uri = uri;
    try {
        auto first = connect(uri);
        if (!migrate(*first, failure)) return false;
        s->idle.push_back(std::move(first));
        for (size_t i = 1; i < connections; ++i) s->idle.push_back(connect(uri));
    } catch (const std::exception& e) {
        failure = firstLine(e.what());
        return false;
    }
    store.add = [s](const NewGame& n, Placed& p, std::string& why) { return add(*s, n, p, why); };
    store.list = [s](const GameQuery& q, std::vector<StoredGame>& out, bool& more, std::string& why) {
        return list(*s, q, out, more, why);
    };
    store.get = [s](int64_t id, StoredGame& g, bool& found, std::string& why) {
        return withConnection(*s, why, [&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            const pqxx::result r = w.exec_prepared("by_id", id);
            found = !r.empty();
            if (found) g = gameOf(r[0], true);
            return true;
        });
    };
    store.remove = [s](int64_t id, bool& found, std::string& why) {
        return change(*s, "remove", found, why, id);
    };
    store.rename = [s](int64_t id, const std::string& name, bool& found, std::string& why) {
        return change(*s, "rename", found, why, id, name);
    };
    store.healthy = [s](std::string& why) {
        return withConnection(*s, why, [&](pqxx::connection& c) {
            pqxx::nontransaction w(c);
            w.exec("SELECT 1");
            return true;
        });
    };
    return true;
}
