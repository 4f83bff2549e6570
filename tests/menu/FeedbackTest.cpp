// The feedback screen's send button over a scripted mail sender.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "menu/MenuFixture.h"
#include "sdk/FeedbackMail.h"

using namespace menutest;

namespace {

// Every send gets the one outcome given at construction, and the bodies are kept in order so that
// a test can count and compare them. The list has no lock although the send runs on a worker
// thread: the tests read it only once the outcome is on the label.
class ScriptedMail : public sdk::FeedbackMail {
public:
    explicit ScriptedMail(sdk::MailOutcome outcome) : outcome_(std::move(outcome)) {}
    sdk::MailOutcome Send(const std::string& body) override {
        sent.push_back(body);
        return outcome_;
    }
    std::vector<std::string> sent;

private:
    sdk::MailOutcome outcome_;
};

class Feedback : public MenuTest {
protected:
    // The installed sender is shared by the whole program, so it is taken out here. This
    // destructor runs before the fixture's own, while the engine is still there.
    ~Feedback() override { sdk::FeedbackMail::Install(nullptr); }
    ScriptedMail& UseMail(sdk::MailOutcome outcome) {
        auto mail = std::make_unique<ScriptedMail>(std::move(outcome));
        // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
        // object at its address, so the test can go on reading what was sent.
        auto& ref = *mail;
        sdk::FeedbackMail::Install(std::move(mail));
        return ref;
    }
};

TEST_F(Feedback, SendOutcomes) {
    struct Case {
        const char* name;
        std::string body;
        sdk::MailOutcome outcome;
        // Does double duty as the number of mails and of extra clicks expected. With 0, as for the
        // empty body, the scripted outcome is never asked for.
        size_t sends;
        const char* shown;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"an empty message is refused", "", {true, ""}, 0, "Please write a message in body field.", {}},
        {"a single space is sent", " ", {true, ""}, 1, "Thank  you  for  feedback.", {}},
        {"a failure is logged and shown",
         "The duck never explodes.",
         {false, "Could not connect to server"},
         1,
         "There is an error. We will fix it as soon as possible!",
         {"Could not connect to server"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        auto& mail = UseMail(c.outcome);
        scene.menu->Bug();
        scene.bodyText->text = c.body;
        size_t clicks = Clicks();
        // Started after the launch, because the menu logs lines of its own at start-up and the
        // comparison below wants exactly the lines of the send.
        engine::Log::Capture log;

        ASSERT_TRUE(SendMailAndWait());

        EXPECT_EQ(mail.sent.size(), c.sends);
        // Without this guard the refused message would index into an empty list.
        if (c.sends) {
            EXPECT_EQ(mail.sent[0], c.body);
        }
        EXPECT_EQ(Clicks(), clicks + c.sends) << "the click plays only for a message that is sent";
        EXPECT_EQ(scene.thanksText->text(), c.shown);
        EXPECT_EQ(log.lines(), c.logged);
        // The message stays in its field and the screen stays open.
        EXPECT_EQ(scene.bodyText->text, c.body);
        EXPECT_TRUE(scene.Shown("BugScreen"));
    }
}

TEST_F(Feedback, PressingSendTwiceSendsTwice) {
    Launch();
    auto& mail = UseMail({true, ""});
    scene.bodyText->text = "More arenas please";
    ASSERT_TRUE(SendMailAndWait());
    // Blanks the first thanks, so that the text checked at the end can only come from the second
    // send.
    scene.thanksText->SetText("");
    ASSERT_TRUE(SendMailAndWait());
    EXPECT_EQ(mail.sent, (std::vector<std::string>{"More arenas please", "More arenas please"}));
    EXPECT_EQ(scene.thanksText->text(), "Thank  you  for  feedback.");
}

// A sender that holds the send until the test lets it go (or two seconds pass).
class HeldMail : public sdk::FeedbackMail {
public:
    sdk::MailOutcome Send(const std::string& body) override {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex, so Release can take it. The condition is tested before
        // sleeping too, so a Release that comes before the worker gets here is not lost.
        released_.wait_for(lock, std::chrono::seconds(2), [this] { return release_; });
        sent.push_back(body);
        return {true, ""};
    }
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    std::vector<std::string> sent;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST_F(Feedback, WhileAMailIsUnderWayTheFramesRunAndSendIsNotTakenTwice) {
    Launch();
    auto held = std::make_unique<HeldMail>();
    HeldMail& mail = *held;
    sdk::FeedbackMail::Install(std::move(held));
    scene.menu->Bug();
    scene.bodyText->text = "The duck never explodes.";
    size_t clicks = Clicks();

    scene.menu->SendMail();
    // No frame has run since the press, so the label must have changed inside SendMail itself.
    EXPECT_EQ(scene.thanksText->text(), "Sending...");
    for (int i = 0; i < 5; ++i) Frame();
    scene.menu->SendMail();
    EXPECT_EQ(scene.thanksText->text(), "Sending...");
    EXPECT_EQ(Clicks(), clicks + 1) << "the second press is not taken";

    mail.Release();
    // SendMailAndWait returns at the first text other than "Sending...", so the label must hold
    // that text for the wait to last until the real outcome.
    scene.thanksText->SetText("Sending...");
    ASSERT_TRUE(SendMailAndWait()) << "the press while sending is ignored; the outcome comes in a frame";
    EXPECT_EQ(scene.thanksText->text(), "Thank  you  for  feedback.");
    // Send was pressed three times, the last inside SendMailAndWait, yet one mail went out.
    EXPECT_EQ(mail.sent, std::vector<std::string>{"The duck never explodes."});
}

TEST_F(Feedback, WithoutAConfiguredSenderTheFailureIsShown) {
    Launch();
    // With no sender the press still ends in an outcome: one log line with the reason, and the
    // same text on screen as for a failed send.
    sdk::FeedbackMail::Install(nullptr);
    scene.bodyText->text = "hello";
    engine::Log::Capture log;
    ASSERT_TRUE(SendMailAndWait());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"mail is not configured"});
    EXPECT_EQ(scene.thanksText->text(), "There is an error. We will fix it as soon as possible!");
}

}  // namespace
