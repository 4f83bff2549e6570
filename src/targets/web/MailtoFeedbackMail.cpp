/*
 * Turns typed feedback into a mailto: link and hands it to the page's script. Link checks the
 * recipient, evens out the body's line ends and has Encoded escape both; an empty result is its
 * refusal, which Send turns into an error. Otherwise Send answers success once the link is handed
 * over, which says nothing of whether a mail was sent.
 */
#include "targets/web/MailtoFeedbackMail.h"

#include <emscripten.h>

#include "world/Settings.h"

namespace targets::web {

namespace {

// RFC 3986 percent-encoding of every byte but the unreserved ones (UTF-8
// bytes included), so that line ends, '&', '?', '#' and '+' survive.
std::string Encoded(const std::string& text, const char* alsoKept = "") {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so that c >> 4 stays within 0 to 15 for UTF-8 bytes from 0x80 up; '&'
    // (0x26) comes out as "%26".
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        for (const char* k = alsoKept; *k && !keep; ++k) keep = c == static_cast<unsigned char>(*k);
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string MailtoFeedbackMail::Link(const std::string& recipient, const std::string& body) {
    if (recipient.empty() || recipient.find_first_of(" \t\r\n<>,;\"") != std::string::npos ||
        recipient.find('@') == std::string::npos)
        return {};
    // Line ends as CRLF, as RFC 6068 asks of a mailto: body.
    std::string crlf;
    for (size_t i = 0; i < body.size(); ++i) {
        // Only a bare '\n' gains a '\r', so "a\nb" and "a\r\nb" both end up as "a%0D%0Ab".
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) crlf += '\r';
        crlf += body[i];
    }
    return "mailto:" + Encoded(recipient, "@") + "?subject=Feedback&body=" + Encoded(crlf);
}

sdk::MailOutcome MailtoFeedbackMail::Send(const std::string& body) {
    std::string link = Link(world::Settings::Get(world::Settings::Text::MailRecipient), body);
    if (link.empty()) return {false, "mail is not configured"};
    EM_ASM(
        {
            var link = UTF8ToString($0);
            Module.slowmoLastMailto = link;
            if (Module.slowmoOpenMail) Module.slowmoOpenMail(link);
        },
        link.c_str());
    return {true, ""};
}

}  // namespace targets::web
