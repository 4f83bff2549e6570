// A program that exits the way the game does while a feedback mail is being
// sent: the sender made on the main thread, the send started, the screen
// that started it gone a few frames later, then main's last step and the
// exit's own teardown. Run by the mail tests, which watch how it ends.
//
//   mail_exit_probe FRAMES silent PORT   a mail server that never answers
//   mail_exit_probe FRAMES deaf          a sender that does not stop when asked
//   mail_exit_probe FRAMES none          no send at all
//
// FRAMES: how many frames of 1/60 s after the send the game exits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "sdk/BackgroundMail.h"
#include "targets/desktop/SmtpFeedbackMail.h"

namespace {

// The probe's own exit code, so that the tests can tell it from a crash's.
constexpr int kExitCode = 3;

// A send stuck where nothing can wake it.
class DeafMail : public sdk::FeedbackMail {
public:
    sdk::MailOutcome Send(const std::string&) override {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return {true, ""};
    }
};

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : -1;
    std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "silent" && argc > 3) {
        targets::SmtpFeedbackMail::Account account;
        account.host = "127.0.0.1";
        account.sender = "feedback@slowmo.test";
        account.recipient = "makers@slowmo.test";
        account.password = "correct horse 42";
        account.port = std::atoi(argv[3]);
        sdk::FeedbackMail::Install(std::make_unique<targets::SmtpFeedbackMail>(account));
    } else if (mode == "deaf") {
        sdk::FeedbackMail::Install(std::make_unique<DeafMail>());
    } else if (mode != "none" || frames < 0) {
        std::fprintf(stderr, "usage: %s FRAMES silent PORT | FRAMES deaf | FRAMES none\n", argv[0]);
        return 2;
    }
    std::optional<sdk::BackgroundMail> mail;
    if (mode != "none") mail.emplace("hello");
    std::this_thread::sleep_for(std::chrono::milliseconds(frames * 1000 / 60));
    mail.reset();
    sdk::BackgroundMail::StopAllBeforeExit(kExitCode, std::chrono::milliseconds(500));
    return kExitCode;
}
