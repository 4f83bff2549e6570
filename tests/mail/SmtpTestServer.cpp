/*
 * Runs the Python SMTP server as a child process and reads back what it recorded. The constructor
 * starts it with a certificate to suit the security mode and returns once the server has written
 * its port to a pipe. From then on the two share a folder: the server leaves its mails and event
 * log there, and Mails and Events read them afresh on each call. The destructor ends the process
 * before the folder member goes. The certificates are made once and shared by all servers, and
 * ClosedPort supplies a port where nobody answers.
 */
#include "mail/SmtpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

// Passed to posix_spawn so that the server inherits the test's environment. POSIX leaves the
// declaration to the program.
extern char** environ;

namespace mailtest {

namespace fs = std::filesystem;

namespace {

// Not __FILE__: a compiler cache may have made it relative to the build.
const fs::path kHere = fs::path(SLOWMO_TEST_DATA).parent_path() / "mail";

// Binary mode keeps each CR LF as it was received. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Both statics are set up on the first call. The folder comes first, as the script writes into it,
// and so it is also destroyed last. If the script fails, the exception leaves the certificates
// unset and the next call tries again.
const Certificates& TestCertificates() {
    static TempFolder folder("slowmo-mail");
    static const Certificates made = [] {
        std::string command = "/bin/sh '" + (kHere / "make_test_certificates.sh").string() + "' '" + folder.path() +
                              "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make the certificates");
        auto in = [](const char* name) { return folder / name; };
        // Filled by position, so the order must follow the fields of Certificates.
        return Certificates{in("trusted-ca.pem"),       in("trusted-server.pem"), in("trusted-server.key"),
                            in("unknown-server.pem"),   in("unknown-server.key"), in("other-name-server.pem"),
                            in("other-name-server.key")};
    }();
    return made;
}

// Gives every value in order of arrival, or an empty list if there is none. The name must match in
// case too.
std::vector<std::string> ReceivedMail::Header(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers)
        if (key == name) values.push_back(value);
    return values;
}

SmtpTestServer::SmtpTestServer(Security security, const std::string& login, const std::string& password) {
    const Certificates& certificates = TestCertificates();
    std::vector<std::string> args = {"/usr/bin/python3", (kHere / "smtp_server.py").string(),
                                     "--folder",         folder_.path(),
                                     "--login",          login,
                                     "--password",       password};
    // At most one of these three applies. NoStarttls matches none, so the server starts without a
    // certificate.
    if (security == Security::Starttls)
        args.insert(args.end(), {"--cert", certificates.trustedCert, "--key", certificates.trustedKey});
    if (security == Security::StarttlsUnknownCa)
        args.insert(args.end(), {"--cert", certificates.unknownCert, "--key", certificates.unknownKey});
    if (security == Security::StarttlsOtherName)
        args.insert(args.end(), {"--cert", certificates.otherNameCert, "--key", certificates.otherNameKey});
    std::vector<char*> argv;
    // These point into the strings of args, which must not change from here until the spawn. The
    // null after them marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int toServer[2], fromServer[2];
    // Close-on-exec, so that no later server holds this one's input open.
    if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps just these two pipe
    // ends, as its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, toServer[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromServer[1], STDOUT_FILENO);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toServer[0]);
    ::close(fromServer[1]);
    // Held open for the life of this object, since the server takes its closing as the sign to
    // stop.
    input_ = toServer[1];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start /usr/bin/python3");
    }

    // The first line is the port, written once the server accepts connections.
    std::string line;
    // Read byte by byte up to the line end. This blocks until the server is ready; if it dies
    // first, the pipe ends, the line stays empty, atoi gives 0 and the check below throws.
    char c;
    while (::read(fromServer[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fromServer[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the SMTP test server did not start (is python3-aiosmtpd installed?)");
}

// Closing the input and SIGTERM both ask the server to stop. Waiting for it then leaves no zombie,
// and nothing writes to the folder once that member is destroyed.
SmtpTestServer::~SmtpTestServer() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::vector<ReceivedMail> SmtpTestServer::Mails() const {
    std::vector<ReceivedMail> mails;
    // Mails are numbered from 1 without gaps, as mail-001.json with mail-001.body beside it, so
    // the first missing number ends the list.
    for (int n = 1;; ++n) {
        char base[16];
        std::snprintf(base, sizeof base, "mail-%03d", n);
        fs::path json = folder_ / (std::string(base) + ".json");
        if (!fs::exists(json)) break;
        auto parsed = nlohmann::json::parse(ReadFile(json));
        ReceivedMail mail;
        mail.mailFrom = parsed["mail_from"];
        mail.rcptTos = parsed["rcpt_tos"].get<std::vector<std::string>>();
        for (auto& header : parsed["headers"]) mail.headers.emplace_back(header[0], header[1]);
        mail.body = ReadFile(folder_ / (std::string(base) + ".body"));
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::vector<std::string> SmtpTestServer::Events() const {
    std::vector<std::string> events;
    std::istringstream log(ReadFile(folder_ / "events.log"));
    for (std::string line; std::getline(log, line);) events.push_back(line);
    return events;
}

size_t SmtpTestServer::CountEvents(const std::string& prefix) const {
    size_t count = 0;
    // True when the line starts with the prefix, and it adds as 1: "LOGIN" counts both "LOGIN
    // PLAIN ok tls=1" and a denied one.
    for (const auto& e : Events()) count += e.rfind(prefix, 0) == 0;
    return count;
}

// Binding to port 0 gets a free port and keeps it from others, and as listen is never called, a
// connection to it is refused at once.
ClosedPort::ClosedPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot reserve a port");
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (socket_ >= 0) ::close(socket_);
}

}  // namespace mailtest
