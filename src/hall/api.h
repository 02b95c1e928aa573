// The hall's HTTP server: the API over the store, the replay workers, the limits, and the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "hall/pool.h"
#include "hall/store.h"

struct HallOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port, said on standard output
    std::string database = "hall.sqlite";
    std::string page;        // the built page's folder, served at /; "" for none
    size_t workers = 0;      // replay threads; 0: one a core
    size_t queue = 64;       // games waiting for a worker before 503
    size_t threads = 64;     // threads answering requests
    size_t connections = 8;  // database connections held open
    int rate = 30;           // games a client may send in a minute; 0: no limit
    int timeout = 10;        // seconds a read or a write of a connection may stall
    bool proxy = false;      // the client is the last X-Forwarded-For address (a proxy on this machine)
};

// Sends of games counted per client in the current minute.
struct RateLimit {
    std::mutex lock;
    int64_t minute = -1;                          // the minute counted (seconds since 1970 / 60)
    std::unordered_map<std::string, int> counts;  // by client, in that minute
};

// The running hall, shared by the threads answering requests (set up by runHall, then only read but
// for the workers' queue and the rate limit, which guard themselves).
struct Hall {
    HallOptions options;
    Store store;
    WorkerPool pool;
    RateLimit rate;
};

// Serves until SIGTERM or SIGINT; the exit status (1 when the store or the address cannot be had).
int runHall(const HallOptions& options);

// The parts the routes share (api.cpp), and the routes of the games (api_games.cpp).
void sendJson(httplib::Response& res, int status, const nlohmann::json& body);
// A refusal: the status and one readable line, {"error": why}.
void refuse(httplib::Response& res, int status, const std::string& why);
// False, with a 429 sent, when the client has sent its games for this minute.
bool withinRate(Hall& hall, const httplib::Request& req, httplib::Response& res);
// The seconds since 1970 now.
int64_t secondsNow();
// The date of the daily field a seed is, among today's and the 30 days before (UTC), or "".
std::string fieldOfSeed(uint32_t seed, int64_t now);
void addGameRoutes(httplib::Server& server, Hall& hall);
