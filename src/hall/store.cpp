// What both stores share: the choice of one, the recording's hash, the schema and the queries.
#include "hall/store.h"

#include <openssl/evp.h>

namespace hall_sql {

namespace {

// The columns of a listed game, in the order the stores read them.
#define GAME_COLUMNS "id, name, score, outcome, level, frames, seed, field, submitted"

// Version 1: the games and the two orders they are listed in. The id is never used again once a game
// is removed, so that a link to a game never shows another.
const char* const sqliteVersion1 =
    "CREATE TABLE games (id INTEGER PRIMARY KEY AUTOINCREMENT, hash TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, score BIGINT NOT NULL, outcome TEXT NOT NULL, level INTEGER NOT NULL, "
    "frames BIGINT NOT NULL, seed BIGINT NOT NULL, field TEXT, submitted BIGINT NOT NULL, "
    "recording TEXT NOT NULL);"
    "CREATE INDEX games_by_score ON games (score DESC, id);"
    "CREATE INDEX games_by_field ON games (field, score DESC, id);";
// GENERATED ALWAYS AS IDENTITY does the work of SQLite's AUTOINCREMENT; the remaining columns and
// both indexes must stay the same in the two schemas, as the queries below serve both.
const char* const postgresVersion1 =
    "CREATE TABLE games (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, hash TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, score BIGINT NOT NULL, outcome TEXT NOT NULL, level INTEGER NOT NULL, "
    "frames BIGINT NOT NULL, seed BIGINT NOT NULL, field TEXT, submitted BIGINT NOT NULL, "
    "recording TEXT NOT NULL);"
    "CREATE INDEX games_by_score ON games (score DESC, id);"
    "CREATE INDEX games_by_field ON games (field, score DESC, id);";

}  // namespace

// Returns nullptr for a version with no step. A new version needs a case here and a higher
// SchemaVersion in the header.
const char* migration(int version, bool sqlite)
{
    switch (version) {
    case 1: return sqlite ? sqliteVersion1 : postgresVersion1;
    default: return nullptr;
    }
}

// A hash already stored inserts no row and raises no error, so two servers sent the same game at
// once cannot store it twice; gameByHash then finds the one kept.
const char* const insertGame =
    "INSERT INTO games (hash, name, score, outcome, level, frames, seed, field, submitted, recording) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (hash) DO NOTHING";
const char* const gameByHash = "SELECT " GAME_COLUMNS " FROM games WHERE hash = $1";
// The recording follows the shared columns, so their positions are the same as in the other
// selects.
const char* const gameById = "SELECT " GAME_COLUMNS ", recording FROM games WHERE id = $1";
// Counts the games ahead, so the rank is one more. With 500 (id 3), 400 (id 1) and 400 (id 5), the
// game of id 5 has two before it and ranks third: on equal scores the lower id wins.
const char* const rankOf = "SELECT COUNT(*) FROM games WHERE score > $1 OR (score = $1 AND id < $2)";
const char* const fieldRankOf =
    "SELECT COUNT(*) FROM games WHERE field = $3 AND (score > $1 OR (score = $1 AND id < $2))";
// Continues from a place, not an offset, so games added higher up do not shift the next page.
// After score 400 and id 1, a 400 with id 5 comes next, then lower scores. The condition must
// mirror the ORDER BY.
const char* const listAll = "SELECT " GAME_COLUMNS " FROM games WHERE score < $1 OR (score = $1 AND id > $2) "
                            "ORDER BY score DESC, id LIMIT $3";
// The outer parentheses matter: without them the OR would let in games of other fields.
const char* const listField = "SELECT " GAME_COLUMNS " FROM games WHERE field = $4 AND "
                              "(score < $1 OR (score = $1 AND id > $2)) ORDER BY score DESC, id LIMIT $3";
const char* const removeGame = "DELETE FROM games WHERE id = $1";
const char* const renameGame = "UPDATE games SET name = $2 WHERE id = $1";

#undef GAME_COLUMNS

}  // namespace hall_sql

std::string sqliteParameters(const char* sql)
{
    // "score = $1 AND id < $2" becomes "score = ?1 AND id < ?2". The numbers are kept, so a
    // parameter used twice is bound once. Every '$' is replaced, so the queries may not use one
    // for anything else.
    std::string out = sql;
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

bool openStore(const std::string& database, size_t connections, Store& store, std::string& why)
{
    // rfind from position 0 matches only at the start, so a file name that merely contains such an
    // address still opens as SQLite.
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return openPostgresStore(database, connections, store, why);
    return openSqliteStore(database, connections, store, why);
}

std::string recordingHash(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first: 0xA7 gives "a7". The 32 bytes of SHA-256 make 64
        // characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
