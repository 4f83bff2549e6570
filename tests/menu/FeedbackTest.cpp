// The feedback screen's send button over a scripted mail sender.
#include "menu/MenuFixture.h"
#include "sdk/FeedbackMail.h"

using namespace menutest;

namespace {

class ScriptedMail : public FeedbackMail {
public:
    explicit ScriptedMail(MailOutcome outcome) : outcome_(std::move(outcome)) {}
    MailOutcome Send(const std::string& body) override {
        sent.push_back(body);
        return outcome_;
    }
    std::vector<std::string> sent;

private:
    MailOutcome outcome_;
};

class Feedback : public MenuTest {
protected:
    ~Feedback() override { FeedbackMail::Install(nullptr); }
    ScriptedMail& UseMail(MailOutcome outcome) {
        auto mail = std::make_unique<ScriptedMail>(std::move(outcome));
        auto& ref = *mail;
        FeedbackMail::Install(std::move(mail));
        return ref;
    }
};

TEST_F(Feedback, SendOutcomes) {
    struct Case {
        const char* name;
        std::string body;
        MailOutcome outcome;
        size_t sends;
        const char* shown;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"an empty message is refused", "", {true, ""}, 0, "Please write a message in body field.", {}},
        {"a single space is sent", " ", {true, ""}, 1, "Thank  you  for  feedback.", {}},
        {"a failure is logged and shown", "The duck never explodes.", {false, "Could not connect to server"}, 1,
         "There is an error. We will fix it as soon as possible!", {"Could not connect to server"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        auto& mail = UseMail(c.outcome);
        scene.menu->Bug();
        scene.bodyText->text = c.body;
        size_t clicks = Clicks();
        engine::Log::Capture log;

        scene.menu->SendMail();

        EXPECT_EQ(mail.sent.size(), c.sends);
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
    scene.menu->SendMail();
    scene.thanksText->SetText("");
    scene.menu->SendMail();
    EXPECT_EQ(mail.sent, (std::vector<std::string>{"More arenas please", "More arenas please"}));
    EXPECT_EQ(scene.thanksText->text(), "Thank  you  for  feedback.");
}

TEST_F(Feedback, WithoutAConfiguredSenderTheFailureIsShown) {
    Launch();
    FeedbackMail::Install(nullptr);
    scene.bodyText->text = "hello";
    engine::Log::Capture log;
    scene.menu->SendMail();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"mail is not configured"});
    EXPECT_EQ(scene.thanksText->text(), "There is an error. We will fix it as soon as possible!");
}

}  // namespace
