/*
 * Turns the game services' latest report on a new best score into one line of text on a label.
 * FrameUpdate fetches the report, Text words it, and a report about another score counts as still
 * sending.
 */
#include "game/services/NewBestRank.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"

namespace game {

std::string NewBestRank::Text(const sdk::GameServices::BestReport& report, int64_t score) {
    using Stage = sdk::GameServices::BestReport::Stage;
    const std::string head = "NEW HIGHSCORE! ";
    // Until the report of this very score is out, an older one may be shown.
    if (report.score != score || report.stage == Stage::Sending || report.stage == Stage::None) return head + "SENDING";
    switch (report.stage) {
        case Stage::Pending: return head + "RANK PENDING";
        case Stage::Ranked: return head + "GLOBAL RANK " + std::to_string(report.rank);
        case Stage::Refused: return head + "NOT RANKED";
        case Stage::Failed: return head + "BOARD NOT REACHED";
        default: return head + "SENDING";
    }
}

void NewBestRank::FrameUpdate() {
    auto* label = object().Get<engine::Label>();
    if (!label) return;
    std::string text = Text(sdk::GameServices::Instance().bestReport(), score_);
    // The label is written only when the wording changes, so an unchanged report does not set its
    // text every frame.
    if (label->text() != text) label->SetText(text);
}

}  // namespace game
