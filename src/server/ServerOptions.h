#pragma once
// The server's settings: each one a flag, or an environment variable when
// the flag is not given, or its default.
#include <cstdint>
#include <string>

namespace server {

struct ServerOptions {
    int port = 8780;
    std::string address = "127.0.0.1";
    std::string database;          // a PostgreSQL connection string; empty: SQLite in dataDir
    std::string dataDir;           // the SQLite store and the verifier's scratch folders
    std::string gameBinary;        // the game that replays recordings; empty: beside this program
    std::string siteDir;           // the browser game's built site, served beside the API; empty: none
    int workers = 0;               // verification workers; 0: one per core
    int httpThreads = 64;          // requests served at once (a kept-alive connection holds one)
    int databaseConnections = 16;  // the most PostgreSQL connections of this instance
    int64_t maxBodyBytes = 8 << 20;
    int64_t maxRecordingBytes = 6 << 20;
    int addressPerMinute = 600;  // requests from one address
    int reportsPerMinute = 6;    // score reports from one account
    int signInsPerMinute = 10;   // new accounts from one address
    int verifyCpuSeconds = 30;
    int verifyMemoryMiB = 1024;
    int verifyWallSeconds = 60;
    int verifyFileMiB = 16;
    int verifyFrames = 60 * 60 * 10;  // ten minutes at 60 frames a second
    bool verifyOnly = false;          // no HTTP: this instance only verifies, from a shared database
    bool help = false;
};

struct OptionsResult {
    ServerOptions options;
    std::string error;  // empty when the settings are sound
};

// `environment` looks a name up (getenv in the program, a table in tests).
OptionsResult ParseServerOptions(int argc, const char* const* argv, const char* (*environment)(const char*));
std::string ServerUsage(const std::string& program);

}  // namespace server
