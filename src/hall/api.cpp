// The server around the routes: the listening threads, the time-outs and size limit, the JSON errors,
// the log, the daily field, the health check, the page, and the stop on SIGTERM.
#include "hall/api.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "app/daily.h"
#include "hall/names.h"

namespace {

// The largest body a request may bring: a five-level game is about 3 kB of text.
constexpr size_t MostBodyBytes = 64 * 1024;
// Daily fields still ranked as such when their games arrive late: a field is played for a day, and a
// game may be sent days after.
constexpr int DaysAFieldIsTaken = 30;
constexpr int64_t SecondsPerDay = 86400;

std::mutex logLock;  // one line of the log at a time

// One line a request: who, what, the answer and, for a refusal, why; everything from the request
// escaped, so that no client writes into the log.
void logRequest(const httplib::Request& req, const httplib::Response& res)
{
    std::string line = escapedForLog(req.remote_addr) + " \"" + escapedForLog(req.method) + " " +
                       escapedForLog(req.path) + "\" " + std::to_string(res.status);
    if (res.status >= 400) line += " " + escapedForLog(res.body.substr(0, 300));
    std::lock_guard<std::mutex> held(logLock);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The words of a status without a body of its own (the library's refusals, and routes that are not).
void fillError(const httplib::Request&, httplib::Response& res)
{
    if (!res.body.empty()) return;
    switch (res.status) {
    case 404: refuse(res, 404, "no such page"); break;
    case 413: refuse(res, 413, "the body is larger than 64 kB"); break;
    case 405: refuse(res, 405, "that method is not taken here"); break;
    case 400: refuse(res, 400, "the request is malformed"); break;
    default: refuse(res, res.status, "refused (HTTP status " + std::to_string(res.status) + ")");
    }
}

void addInfoRoutes(httplib::Server& server, Hall& hall)
{
    server.Get("/api/daily", [](const httplib::Request&, httplib::Response& res) {
        const std::string today = utcDate(secondsNow());
        sendJson(res, 200, {{"date", today}, {"seed", dailySeed(today)}});
    });
    server.Get("/healthz", [&hall](const httplib::Request&, httplib::Response& res) {
        std::string why;
        if (hall.store.healthy(why)) return sendJson(res, 200, {{"status", "ok"}});
        refuse(res, 503, why);
    });
}

// Stops the server on SIGTERM or SIGINT: the signals are blocked in every thread and waited for by
// this one, so that the stop is an ordinary call.
void stopOnSignals(httplib::Server& server, const sigset_t& signals)
{
    std::thread([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.stop();
    }).detach();
}

// The first line of the page's policy file, or "" when the page has none.
std::string pagePolicy(const std::string& page)
{
    std::ifstream file(page + "/content-security-policy.txt");
    std::string line;
    if (!std::getline(file, line)) return "";
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";  // no header can hold it
    return line;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void sendJson(httplib::Response& res, int status, const nlohmann::json& body)
{
    res.status = status;
    // ASCII only, with any byte that is not UTF-8 replaced: the answer is always well-formed.
    res.set_content(body.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why)
{
    sendJson(res, status, {{"error", why}});
}

int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string fieldOfSeed(uint32_t seed, int64_t now)
{
    for (int day = 0; day <= DaysAFieldIsTaken; ++day) {
        const std::string date = utcDate(now - day * SecondsPerDay);
        if (dailySeed(date) == seed) return date;
    }
    return "";
}

bool withinRate(Hall& hall, const httplib::Request& req, httplib::Response& res)
{
    if (hall.options.rate <= 0) return true;
    std::string client = req.remote_addr;
    if (hall.options.proxy && req.has_header("X-Forwarded-For")) {
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        const size_t comma = forwarded.rfind(',');
        client = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
        client.erase(0, client.find_first_not_of(' '));
    }
    const int64_t now = secondsNow();
    int sent = 0;
    {
        std::lock_guard<std::mutex> held(hall.rate.lock);
        if (now / 60 != hall.rate.minute) hall.rate.counts.clear(), hall.rate.minute = now / 60;
        sent = ++hall.rate.counts[client];
    }
    if (sent <= hall.options.rate) return true;
    res.set_header("Retry-After", std::to_string(60 - now % 60));
    refuse(res, 429,
           "too many games from one client: at most " + std::to_string(hall.options.rate) + " a minute");
    return false;
}

int runHall(const HallOptions& options)
{
    // Blocked before any thread starts, so that every thread inherits it and only the waiter sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Hall hall;
    hall.options = options;
    const size_t workers =
        options.workers ? options.workers : std::max(1u, std::thread::hardware_concurrency());
    std::string why;
    if (!openStore(options.database, options.connections, hall.store, why)) {
        std::fprintf(stderr, "quendrax-hall: %s: %s\n", escapedForLog(options.database).c_str(), why.c_str());
        return 1;
    }
    httplib::Server server;
    const size_t threads = options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(MostBodyBytes);
    server.set_read_timeout(options.timeout, 0);
    server.set_write_timeout(options.timeout, 0);
    server.set_keep_alive_timeout(options.timeout);
    server.set_logger(logRequest);
    server.set_error_handler(httplib::Server::Handler(fillError));
    httplib::Headers headers{{"X-Content-Type-Options", "nosniff"}};
    // The page's build writes the policy it plays under beside it: every answer carries it, so the page
    // is held to its own files wherever the hall serves it.
    const std::string policy = options.page.empty() ? "" : pagePolicy(options.page);
    if (!policy.empty()) headers.emplace("Content-Security-Policy", policy);
    server.set_default_headers(headers);
    addInfoRoutes(server, hall);
    addGameRoutes(server, hall);
    if (!options.page.empty()) {
        if (isFolder(options.page)) server.set_mount_point("/", options.page);
        else
            std::fprintf(stderr, "quendrax-hall: no page at %s: / is not served\n",
                         escapedForLog(options.page).c_str());
    }

    const int port = options.port == 0                                 ? server.bind_to_any_port(options.host)
                     : server.bind_to_port(options.host, options.port) ? options.port
                                                                       : -1;
    if (port < 0) {
        std::fprintf(stderr, "quendrax-hall: cannot listen on %s:%d\n", escapedForLog(options.host).c_str(),
                     options.port);
        return 1;
    }
    startWorkers(hall.pool, workers, options.queue);
    stopOnSignals(server, signals);
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("quendrax-hall: listening on http://%s%s%s:%d/ (%zu replay workers)\n", v6 ? "[" : "",
                options.host.c_str(), v6 ? "]" : "", port, workers);
    std::fflush(stdout);
    const bool listened = server.listen_after_bind();
    stopWorkers(hall.pool);
    return listened ? 0 : 1;
}
