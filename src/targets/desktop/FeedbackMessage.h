#pragma once
// The feedback mail as it goes over the wire: its headers, a blank line and
// the player's text with CRLF line ends. The text is sent as 8-bit UTF-8; a
// line longer than a mail line may be (998 bytes) switches the body to
// quoted-printable, which servers accept and mail readers decode back to the
// same text.
#include <ctime>
#include <string>
#include <string_view>

namespace targets {

// Every line end of `text` (LF, CR or CRLF) as CRLF.
std::string WithCrlfLineEnds(std::string_view text);

std::string ComposeFeedbackMessage(std::string_view sender, std::string_view recipient, std::string_view body,
                                   std::time_t now);

}  // namespace targets
