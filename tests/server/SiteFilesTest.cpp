// The browser game's site beside the API: precompressed files for clients
// that take them, revalidation tags, and nothing from outside the folder.
#include <gtest/gtest.h>

#include <fstream>

#include "server/ServerProcess.h"
#include "server/SiteFiles.h"
#include "support/TempFolder.h"

namespace server {

namespace {

void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and a read right after sees the whole text. An existing file is replaced, which the
    // revalidation test uses to put a new build in place.
    std::ofstream(path, std::ios::binary) << text;
}

// A site of a page, a program with both compressed forms, a worker with
// gzip only, and a file beside (not inside) the site.
struct Site {
    testsupport::TempFolder folder{"slowmo-server-site"};
    // Built from `folder`, so it must stay declared after it: members are initialised in the order
    // they are declared.
    std::string root = folder / "site";
    Site() {
        std::filesystem::create_directories(root + "/icons");
        Write(root + "/index.html", "<html>page</html>");
        // The variants are plain words and not compressed data, so the body of an answer tells
        // which file it came from.
        Write(root + "/game.wasm", "plain wasm");
        Write(root + "/game.wasm.br", "brotli wasm");
        Write(root + "/game.wasm.gz", "gzip wasm");
        Write(root + "/sw.js", "plain worker");
        Write(root + "/sw.js.gz", "gzip worker");
        Write(root + "/icons/icon.png", "png");
        Write(folder / "secret.txt", "outside");
        // A path with no dots in it that still leads outside, so checking the text of the path
        // would not be enough to refuse it.
        std::filesystem::create_symlink(folder / "secret.txt", root + "/link.txt");
    }
};

}  // namespace

TEST(SiteFiles, PrecompressedFilesGoToClientsThatTakeThem) {
    Site site;
    SiteFiles files(site.root);
    ASSERT_TRUE(files.usable());
    // A null `body` or `type` leaves that check out; status and encoding are compared in each row,
    // with "" standing for no encoding.
    struct Case {
        const char* path;
        const char* accept;
        int status;
        const char* body;
        const char* encoding;
        const char* type;
    };
    // Brotli wins over gzip whatever the order in the header, unless it is refused by `q=0` or has
    // no file: `/sw.js` with `br` alone falls back to the plain text. A folder such as `/icons` is
    // a 404 and not a listing.
    const Case cases[] = {
        {"/", "", 200, "<html>page</html>", "", "text/html; charset=utf-8"},
        {"/game.wasm", "gzip, deflate, br", 200, "brotli wasm", "br", "application/wasm"},
        {"/game.wasm", "gzip", 200, "gzip wasm", "gzip", "application/wasm"},
        {"/game.wasm", "br;q=0, gzip;q=0.5", 200, "gzip wasm", "gzip", "application/wasm"},
        {"/game.wasm", "identity", 200, "plain wasm", "", "application/wasm"},
        {"/sw.js", "br", 200, "plain worker", "", "text/javascript; charset=utf-8"},
        {"/sw.js", "br, gzip", 200, "gzip worker", "gzip", "text/javascript; charset=utf-8"},
        {"/icons/icon.png", "", 200, "png", "", "image/png"},
        {"/missing.js", "", 404, nullptr, "", nullptr},
        {"/../secret.txt", "", 404, nullptr, "", nullptr},
        {"/icons/../../secret.txt", "", 404, nullptr, "", nullptr},
        {"/link.txt", "", 404, nullptr, "", nullptr},
        {"/icons", "", 404, nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        SiteAnswer a = files.Serve(c.path, c.accept, "");
        EXPECT_EQ(a.status, c.status) << c.path << " " << c.accept;
        if (c.body) {
            EXPECT_EQ(a.body, c.body) << c.path << " " << c.accept;
        }
        EXPECT_EQ(a.contentEncoding, c.encoding) << c.path << " " << c.accept;
        if (c.type) {
            EXPECT_EQ(a.contentType, c.type) << c.path;
        }
        EXPECT_EQ(a.body.find("outside"), std::string::npos) << c.path;
    }
}

TEST(SiteFiles, AnUnchangedFileIsNotSentAgain) {
    Site site;
    SiteFiles files(site.root);
    SiteAnswer first = files.Serve("/game.wasm", "br", "");
    ASSERT_FALSE(first.etag.empty());
    EXPECT_EQ(files.Serve("/game.wasm", "br", first.etag).status, 304);
    EXPECT_NE(files.Serve("/game.wasm", "gzip", "").etag, first.etag) << "each encoding is its own variant";
    // The new text differs in length as well, 18 bytes against 11, so the change does not hang on
    // the time of writing alone.
    Write(site.root + "/game.wasm.br", "a new brotli build");
    EXPECT_EQ(files.Serve("/game.wasm", "br", first.etag).status, 200) << "a new build";
}

TEST(SiteFiles, TheServerServesTheSiteBesideTheApi) {
    Site site;
    // Declared after `site`, so the server process is ended before the folder it serves from is
    // destroyed.
    servertest::ServerProcess server(site.folder / "data", {"--site", site.root, "--workers", "1"});
    httplib::Client client("127.0.0.1", server.port());
    // Without this the client would try to decode the bodies by their Content-Encoding, and these
    // are not real brotli or gzip data.
    client.set_decompress(false);
    auto wasm = client.Get("/game.wasm", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->body, "brotli wasm");
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(wasm->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(wasm->get_header_value("Cache-Control"), "no-cache");
    // A text file already compressed is sent as built, not compressed again.
    auto worker = client.Get("/sw.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->body, "gzip worker");
    EXPECT_EQ(worker->get_header_value_count("Content-Encoding"), 1u);
    auto again = client.Get("/game.wasm",
                            {{"Accept-Encoding", "br"}, {"If-None-Match", wasm->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(server.Call("GET", "/api/v1/health").status, 200);
    servertest::Answer unknown = server.Call("GET", "/api/v1/cheats");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.body.is_object()) << "an unknown API path answers in JSON";
    // Decoded, this is `/../secret.txt`: the dots must be caught after the percent signs are
    // undone.
    auto escape = client.Get("/%2e%2e/secret.txt");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->status, 404);
    EXPECT_EQ(escape->body.find("outside"), std::string::npos);
}

}  // namespace server
