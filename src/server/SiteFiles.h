#pragma once
// The browser game's site served from its built folder, on the API's own
// origin. A file built with FILE.br or FILE.gz beside it goes out
// precompressed to a client that accepts that; every answer carries an ETag
// and asks the client to revalidate, so the service worker sees each update.
#include <string>

namespace server {

struct SiteAnswer {
    int status = 404;
    std::string body;
    std::string contentType;
    std::string contentEncoding;  // br, gzip or empty
    std::string etag;
};

class SiteFiles {
public:
    // `folder` must exist; paths are served only from inside it.
    explicit SiteFiles(const std::string& folder);
    bool usable() const { return !root_.empty(); }

    SiteAnswer Serve(const std::string& path, const std::string& acceptEncoding, const std::string& ifNoneMatch) const;

private:
    std::string root_;  // canonical, without a trailing slash
};

}  // namespace server
