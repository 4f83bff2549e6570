#pragma once
// Plots of a balance run as self-contained SVG pictures: horizontal rows, one
// per loadout, grouped in panels, one per arena. Every panel of a picture
// shares one scale, so arenas compare at a glance too.
#include <string>
#include <vector>

#include "tools/balance/BalanceSurvival.h"

namespace tools {

class BalancePlot {
public:
    struct Row {
        std::string label;
        std::vector<double> values;
    };
    struct Panel {
        std::string title;
        std::vector<Row> rows;
    };

    // A box plot of each row's values with every value drawn as a dot.
    static std::string Boxes(const std::string& title, const std::string& unit, const std::vector<Panel>& panels);
    // A bar per row made of one piece per series: row value i belongs to
    // series i. The bar's total is written at its end.
    static std::string StackedBars(const std::string& title, const std::string& unit,
                                   const std::vector<std::string>& series, const std::vector<Panel>& panels);
    // Kaplan-Meier curves: the share of a panel's rounds still up against
    // time, a step line per loadout, a cross where a round ran to its end.
    struct Curve {
        std::string label;
        SurvivalCurve curve;
        std::vector<double> censored;  // times of rounds still up at their end
    };
    struct CurvePanel {
        std::string title;
        std::vector<Curve> curves;
    };
    static std::string SurvivalCurves(const std::string& title, const std::vector<CurvePanel>& panels);
};

}  // namespace tools
