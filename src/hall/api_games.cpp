// The games' routes: a game sent, verified by its replay and stored; the tables; one game and its file.
#include <cstdlib>

#include "app/daily.h"
#include "hall/api.h"
#include "hall/names.h"
#include "hall/verify.h"

namespace {

// The most games one page of a table lists, and how many when the client does not say.
constexpr int64_t MostListed = 100;
// With no limit parameter a page holds 20 games; both this and the cap of 100 are int64_t to match
// GameQuery's limit.
constexpr int64_t ListedByDefault = 20;

// Builds the JSON object for a game that the table, the single game and the answer to a submission
// share. The recording is left out on purpose: list never fills it, and the route for one game
// adds it itself.
nlohmann::json gameJson(const StoredGame& g)
{
    nlohmann::json j = {{"id", g.id},
                        {"name", g.name},
                        {"score", g.score},
                        {"outcome", g.outcome},
                        {"level", g.level},
                        {"frames", g.frames},
                        {"seed", g.seed},
                        {"date", utcDate(g.submitted)},
                        {"submitted", g.submitted}};
    // A game of no daily field is stored with an empty string but sent as null, so a client can
    // tell it from a date without knowing that convention.
    j["field"] = g.field.empty() ? nlohmann::json(nullptr) : nlohmann::json(g.field);
    return j;
}

// A whole decimal number 1 to 2^63 - 1 from text: an id, a limit.
bool parsePositive(const std::string& text, int64_t& out)
{
    // Eighteen digits stay below 10^18, which fits an int64_t, so the loop below cannot overflow.
    // Refusing a first '0' rules out zero itself and also spellings such as "007", so each number
    // has one accepted form.
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // "42" goes 0, 4, 42. On a failure such as "12x" out is left at 12, so a caller must not
        // use it after false.
        out = out * 10 + (c - '0');
    }
    return true;
}

// The name and the recording a game's sender gives: a JSON object {"name": ..., "recording": ...}, or
// the recording as the body with the name in the query (?name=...). False with a 400 sent otherwise.
bool readSubmission(const httplib::Request& req, httplib::Response& res, std::string& name, std::string& text)
{
    const std::string type = req.get_header_value("Content-Type");
    // A prefix match, so that "application/json; charset=utf-8" counts as JSON too. A missing
    // header gives an empty type and falls to the plain body below.
    if (type.rfind("application/json", 0) == 0) {
        // The last argument turns exceptions off: malformed input comes back as a discarded value,
        // tested on the next line.
        const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return refuse(res, 400, "the body is not JSON"), false;
        // The order matters: the body must be known to be an object holding both keys before
        // body["name"] is read, because operator[] on a const object requires the key to exist.
        if (!body.is_object() || !body.contains("name") || !body.contains("recording") ||
            !body["name"].is_string() || !body["recording"].is_string())
            return refuse(res, 400, "the body must be {\"name\": text, \"recording\": text}"), false;
        name = body["name"].get<std::string>();
        text = body["recording"].get<std::string>();
    } else {
        if (!req.has_param("name"))
            return refuse(res, 400, "no name: send ?name=... with the recording"), false;
        name = req.get_param_value("name");
        text = req.body;
    }
    std::string why;
    // Both forms of submission meet here, so the name passes the same check whichever way it came.
    if (!checkName(name, why)) return refuse(res, 400, why), false;
    return true;
}

// Takes a game through its whole path: rate, parsing, replay, storing, answer. The cheap refusals
// come first, so a client over its rate costs no parsing and a bad name costs no replay.
void submit(Hall& hall, const httplib::Request& req, httplib::Response& res)
{
    if (!withinRate(hall, req, res)) return;
    std::string name, text;
    if (!readSubmission(req, res, name, text)) return;
    VerifiedGame verified;
    std::string why;
    bool good = false;
    NewGame n;
    // The replay and the hash on a worker, off the thread that answers.
    const bool ran = runWork(hall.pool, [&] {
        good = verifyRecording(text, verified, why);
        if (good) n.hash = recordingHash(verified.text);
    });
    // Must be tested before good: when the job never ran, good is still false and why is empty,
    // which would otherwise look like a recording that failed its replay.
    if (!ran) {
        res.set_header("Retry-After", "1");
        return refuse(res, 503, "the server is replaying as many games as it can: send again in a moment");
    }
    if (!good) return refuse(res, 422, why);
    n.game.name = name;
    n.game.score = verified.score;
    n.game.outcome = verified.outcome;
    n.game.level = verified.level;
    n.game.frames = static_cast<int64_t>(verified.frames);
    n.game.seed = verified.seed;
    n.game.submitted = secondsNow();
    // Uses the time already taken for submitted rather than reading the clock again, so the date
    // and the field agree even when midnight UTC passes during the request.
    n.game.field = fieldOfSeed(verified.seed, n.game.submitted);
    // The stored text is the one the hash was computed from, not the body as sent, so the hash
    // column keeps matching the recording column.
    n.game.recording = verified.text;
    Placed placed;
    if (!hall.store.add(n, placed, why)) return refuse(res, 500, why);
    // Built from the game the store hands back, which has its id and, for a recording sent before,
    // is the game already in the hall.
    nlohmann::json answer = gameJson(placed.game);
    answer["rank"] = placed.rank;
    answer["field_rank"] = placed.fieldRank ? nlohmann::json(placed.fieldRank) : nlohmann::json(nullptr);
    answer["created"] = placed.created;
    res.set_header("Location", "/api/games/" + std::to_string(placed.game.id));
    // 201 for a new game, 200 for one already stored; sending the same recording twice is not an
    // error.
    sendJson(res, placed.created ? 201 : 200, answer);
}

// Validates each parameter before the store is asked, then returns one page with the id to
// continue from. A client walks the table by sending next back as after until it is null.
void listGames(Hall& hall, const httplib::Request& req, httplib::Response& res)
{
    GameQuery q;
    q.limit = ListedByDefault;
    const std::string field = req.has_param("field") ? req.get_param_value("field") : "any";
    if (field != "any" && field != "daily") return refuse(res, 400, "field must be daily or any");
    if (req.has_param("date") && field != "daily") return refuse(res, 400, "date is for field=daily");
    if (field == "daily") {
        // Without a date the daily table is today's in UTC, and the answer's date tells the client
        // which day it got.
        q.field = req.has_param("date") ? req.get_param_value("date") : utcDate(secondsNow());
        if (!isDate(q.field)) return refuse(res, 400, "date must be a date YYYY-MM-DD");
    }
    // limit=0 fails in parsePositive and limit=101 parses but exceeds MostListed; both get the
    // same 400.
    if (req.has_param("limit") &&
        (!parsePositive(req.get_param_value("limit"), q.limit) || q.limit > MostListed))
        return refuse(res, 400, "limit must be 1 to 100");
    // When after is absent q.after stays 0, which asks for the table from the best game; a client
    // cannot send 0 itself.
    if (req.has_param("after") && !parsePositive(req.get_param_value("after"), q.after))
        return refuse(res, 400, "after must be a game's id");
    std::vector<StoredGame> games;
    bool more = false;
    std::string why;
    // The text of the store's error decides the status: one that begins with "after:" is the
    // client's mistake, anything else the server's. Rewording that message in a store would turn
    // the 400 into a 500.
    if (!hall.store.list(q, games, more, why))
        return refuse(res, why.rfind("after:", 0) == 0 ? 400 : 500, why);
    nlohmann::json list = nlohmann::json::array();
    for (const StoredGame& g : games) list.push_back(gameJson(g));
    nlohmann::json answer = {{"field", field}, {"games", list}};
    answer["date"] = q.field.empty() ? nlohmann::json(nullptr) : nlohmann::json(q.field);
    // back() is reached only when more is true, which relies on the store never reporting more
    // with an empty page.
    answer["next"] = more ? nlohmann::json(games.back().id) : nlohmann::json(nullptr);
    sendJson(res, 200, answer);
}

// The game named by the path's id; false with the answer sent when there is none.
bool findGame(Hall& hall, const httplib::Request& req, httplib::Response& res, StoredGame& g)
{
    int64_t id = 0;
    bool found = false;
    std::string why;
    // An id that is no valid number cannot name a game, so it gets 404 like an unknown one, not
    // 400.
    if (!parsePositive(req.matches[1], id)) return refuse(res, 404, "no such game"), false;
    if (!hall.store.get(id, g, found, why)) return refuse(res, 500, why), false;
    if (!found) return refuse(res, 404, "no game " + std::to_string(id)), false;
    return true;
}

}  // namespace

// The handlers keep a reference to hall, so it must outlive the server.
void addGameRoutes(httplib::Server& server, Hall& hall)
{
    server.Post("/api/games",
                [&hall](const httplib::Request& req, httplib::Response& res) { submit(hall, req, res); });
    server.Get("/api/games",
               [&hall](const httplib::Request& req, httplib::Response& res) { listGames(hall, req, res); });
    // The id pattern stops at a slash, so this route does not also take the path ending in
    // /recording below.
    server.Get(R"(/api/games/([^/]+))", [&hall](const httplib::Request& req, httplib::Response& res) {
        StoredGame g;
        if (!findGame(hall, req, res, g)) return;
        nlohmann::json answer = gameJson(g);
        answer["recording"] = g.recording;
        sendJson(res, 200, answer);
    });
    server.Get(R"(/api/games/([^/]+)/recording)",
               [&hall](const httplib::Request& req, httplib::Response& res) {
                   StoredGame g;
                   if (!findGame(hall, req, res, g)) return;
                   // The file name is built from the numeric id alone, never from the player's
                   // name, so nothing in it needs quoting.
                   res.set_header("Content-Disposition",
                                  "attachment; filename=\"hall-" + std::to_string(g.id) + ".quendrax\"");
                   res.set_content(g.recording, "text/plain; charset=us-ascii");
               });
}
