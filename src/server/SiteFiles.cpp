/*
 * Answers a site path with a file's bytes, type and ETag, or with a status that says why not. The
 * constructor fixes the canonical root, and Serve resolves each path against it, picks a packed
 * sibling if the client takes one, and only then builds the tag and reads the file. Nothing is
 * cached, so a changed file shows on the next request.
 */
#include "server/SiteFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace server {

namespace fs = std::filesystem;

namespace {

std::string TypeOf(const fs::path& file) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    std::string ext = file.extension().string();
    for (const auto& [e, type] : kTypes)
        if (e == ext) return std::string(type);
    return "application/octet-stream";
}

// Whether the Accept-Encoding header names `coding` without refusing it (q=0).
bool Accepts(const std::string& header, std::string_view coding) {
    std::istringstream items(header);
    for (std::string item; std::getline(items, item, ',');) {
        size_t start = item.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        std::string_view token(item);
        token.remove_prefix(start);
        std::string_view name = token.substr(0, token.find_first_of("; \t"));
        if (name != coding) continue;
        // "br;q=0" gives 0 and is refused, "gzip;q=0.5" is accepted, and a coding without a q
        // counts as accepted.
        size_t q = token.find("q=");
        return q == std::string_view::npos || std::strtod(std::string(token.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

// Binary mode keeps the bytes as they are on disk. If the file does not open, `out` is left alone.
bool ReadWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return bool(in) || in.eof();
}

}  // namespace

SiteFiles::SiteFiles(const std::string& folder) {
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    // On failure root_ stays empty, which makes usable() false and every Serve a 404.
    if (!ec && fs::is_directory(root, ec)) root_ = root.string();
}

SiteAnswer SiteFiles::Serve(const std::string& path, const std::string& acceptEncoding,
                            const std::string& ifNoneMatch) const {
    // Starts as a complete 404, so the early returns below need to fill in nothing.
    SiteAnswer answer;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = "Not found\n";
    if (root_.empty() || path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return answer;
    std::string relative = path == "/" || path.back() == '/' ? path + "index.html" : path;
    // The canonical path must stay inside the site: no "..", no link out.
    std::error_code ec;
    // The leading slash is dropped because joining an absolute path would replace the root instead
    // of extending it.
    fs::path file = fs::weakly_canonical(fs::path(root_) / relative.substr(1), ec);
    std::string text = file.string();
    // The slash after the root matters: without it, a root of /srv/site would also let
    // /srv/site-old through.
    if (ec || text.compare(0, root_.size() + 1, root_ + "/") != 0 || !fs::is_regular_file(file, ec)) return answer;

    fs::path chosen = file;
    // br comes first, so it wins when the client takes both and both files exist.
    for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        fs::path packed = file.string() + suffix;
        if (Accepts(acceptEncoding, coding) && fs::is_regular_file(packed, ec)) {
            chosen = packed;
            answer.contentEncoding = coding;
            break;
        }
    }
    auto size = fs::file_size(chosen, ec);
    auto stamp = uint64_t(fs::last_write_time(chosen, ec).time_since_epoch().count());
    if (ec) return answer;
    char tag[64];
    // The coding is part of the tag, so the packed and plain forms of one file never share one.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(stamp), answer.contentEncoding.empty() ? "" : "-",
                  answer.contentEncoding.c_str());
    answer.etag = tag;
    // Typed by the file asked for, not the chosen one: app.js.br must go out as JavaScript.
    answer.contentType = TypeOf(file);
    answer.body.clear();
    // Only a single, identical tag matches; anything else gets the whole file.
    if (!ifNoneMatch.empty() && ifNoneMatch == answer.etag) {
        answer.status = 304;
        return answer;
    }
    if (!ReadWhole(chosen, answer.body)) {
        answer.status = 500;
        // The body is now a plain message, which a client told to expect br or gzip could not
        // decode.
        answer.contentEncoding.clear();
        answer.body = "The file cannot be read\n";
        return answer;
    }
    answer.status = 200;
    return answer;
}

}  // namespace server
