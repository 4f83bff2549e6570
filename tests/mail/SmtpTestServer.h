#pragma once
// A real SMTP server for the mail tests (smtp_server.py under Debian's
// python3-aiosmtpd), on 127.0.0.1, with certificates made for the run.
#include <sys/types.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"

namespace mailtest {

using testsupport::TempFolder;

// Two certificate authorities and a server certificate from each, made once
// per test program.
struct Certificates {
    std::string trustedCa;
    std::string trustedCert, trustedKey;
    std::string unknownCert, unknownKey;      // from a CA the client does not know
    std::string otherNameCert, otherNameKey;  // from the trusted CA, for another host name
};
const Certificates& TestCertificates();

struct ReceivedMail {
    std::string mailFrom;
    std::vector<std::string> rcptTos;
    std::vector<std::pair<std::string, std::string>> headers;  // in order
    std::string body;                                          // decoded from its transfer encoding
    std::vector<std::string> Header(const std::string& name) const;
};

class SmtpTestServer {
public:
    enum class Security {
        Starttls,           // STARTTLS required, with a certificate from the trusted CA
        StarttlsUnknownCa,  // the same, with a certificate from the unknown CA
        StarttlsOtherName,  // the same, with a trusted certificate for another host name
        NoStarttls,         // no STARTTLS offered; logins taken in the clear
    };
    SmtpTestServer(Security security, const std::string& login, const std::string& password);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    std::vector<ReceivedMail> Mails() const;
    // "CONNECT", "AUTH tls=1", "LOGIN PLAIN ok tls=1"...: see smtp_server.py.
    std::vector<std::string> Events() const;
    size_t CountEvents(const std::string& prefix) const;

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    int input_ = -1;  // the server stops when this closes
    int port_ = 0;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace mailtest
