/*
 * Builds the complete text of a feedback mail from two addresses, a body and a time. The body's
 * line ends are unified first, because both the length check and the encoder recognise a line end
 * only as CRLF. The check then picks one of two encodings, and the header that announces it and
 * the body that follows hang on the same flag, so the two agree. Apart from the random part of the
 * Message-ID, the result depends only on the arguments.
 */
#include "targets/desktop/FeedbackMessage.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace targets {

namespace {

constexpr size_t kLongestMailLine = 998;
// Quoted-printable lines stay within 76 characters, the soft break's "=" included.
constexpr size_t kLongestEncodedLine = 75;

// Lengths are bytes without the CRLF: 998 passes, 999 does not. The last line may lack a CRLF; its
// end is then the text's end, and the step of 2 carries `start` past the size, which ends the
// loop.
bool HasOverlongLine(std::string_view crlfText) {
    size_t start = 0;
    while (start <= crlfText.size()) {
        size_t end = crlfText.find("\r\n", start);
        if (end == std::string_view::npos) end = crlfText.size();
        if (end - start > kLongestMailLine) return true;
        start = end + 2;
    }
    return false;
}

std::string QuotedPrintable(std::string_view crlfText) {
    std::string out;
    size_t lineLength = 0;
    // A piece is never split, so an escape stays whole. At length 73 the three characters of "=C3"
    // would make 76, over the 75 allowed, so the soft break goes out first and the piece opens the
    // next line.
    auto put = [&](std::string_view piece) {
        if (lineLength + piece.size() > kLongestEncodedLine) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < crlfText.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(crlfText[i]);
        if (crlfText.substr(i, 2) == "\r\n") {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // Blanks at a line's end would be dropped on the way.
        bool atLineEnd = i + 1 == crlfText.size() || crlfText.substr(i + 1, 2) == "\r\n";
        bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        if (plain) {
            put(crlfText.substr(i, 1));
        } else {
            char escaped[4];
            // The byte is unsigned here, so 0xE9 gives "=E9"; a negative char would print more
            // than two digits.
            std::snprintf(escaped, sizeof escaped, "=%02X", c);
            put(escaped);
        }
    }
    return out;
}

// The form mail headers use: "Thu, 06 Mar 2025 14:05:09 +0000", in any locale.
std::string MailDate(std::time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string MessageId(std::string_view sender, std::time_t now) {
    std::random_device random;
    uint64_t unique = (uint64_t(random()) << 32) | random();
    size_t at = sender.rfind('@');
    std::string_view domain = at == std::string_view::npos ? "slowmo-arena.invalid" : sender.substr(at + 1);
    char id[48];
    std::snprintf(id, sizeof id, "%llx.%016llx", static_cast<unsigned long long>(now),
                  static_cast<unsigned long long>(unique));
    return "<" + std::string(id) + "@" + std::string(domain) + ">";
}

}  // namespace

std::string WithCrlfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR takes a following LF with it, so CRLF stays one line end: "a\r\nb\rc" becomes
        // "a\r\nb\r\nc". The reverse pair, LF then CR, counts as two.
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The addresses go into the header lines unchanged, so they must hold no line breaks;
// SmtpFeedbackMail::Send checks them through Configured() before it calls this.
std::string ComposeFeedbackMessage(std::string_view sender, std::string_view recipient, std::string_view body,
                                   std::time_t now) {
    std::string text = WithCrlfLineEnds(body);
    bool encode = HasOverlongLine(text);
    std::string message;
    message += "From: " + std::string(sender) + "\r\n";
    message += "To: " + std::string(recipient) + "\r\n";
    message += "Subject: Feedback\r\n";
    message += "Date: " + MailDate(now) + "\r\n";
    message += "Message-ID: " + MessageId(sender, now) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += std::string("Content-Transfer-Encoding: ") + (encode ? "quoted-printable" : "8bit") + "\r\n";
    message += "\r\n";
    message += encode ? QuotedPrintable(text) : text;
    return message;
}

}  // namespace targets
