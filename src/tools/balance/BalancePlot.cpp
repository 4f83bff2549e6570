/*
 * Turns rows of numbers into the text of an SVG picture. Each public function first goes through
 * all panels to find the largest value and picks one Scale from it, then draws the panels from top
 * to bottom, each starting at the y position where the one before it ended. Svg gathers elements
 * in drawing order, so whatever is added later covers what came before. The height goes into the
 * opening tag, so it is worked out before anything is drawn and must agree with the space the
 * panels then take.
 */
#include "tools/balance/BalancePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "tools/balance/BalanceStats.h"

namespace tools {

namespace {

// Sizes are in SVG user units. The plot gets what the label column and the right margin leave: 820
// - 220 - 40 = 560.
constexpr double kWidth = 820;
constexpr double kLabelWidth = 220;
constexpr double kRightMargin = 40;
constexpr double kPlotWidth = kWidth - kLabelWidth - kRightMargin;
constexpr double kTitleHeight = 36;
constexpr double kPanelTitleHeight = 26;
constexpr double kRowHeight = 28;
constexpr double kAxisHeight = 30;
constexpr double kPanelGap = 14;
constexpr double kLegendHeight = 26;
constexpr int kMaxTicks = 6;

// One colour per loadout row and one per enemy kind; distinct for most kinds of colour vision.
constexpr const char* kRowColours[] = {"#4d4d4d", "#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e"};
constexpr const char* kSeriesColours[] = {"#e41a1c", "#377eb8", "#4daf4a", "#984ea3", "#ff7f00", "#a65628"};

// Works byte by byte, so UTF-8 text passes through unchanged. The ampersand has to be replaced
// along with the others, or a label holding one would make the picture invalid XML.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Cuts its result at 63 characters. It builds pieces of a curve's path, whose coordinates are
// clamped to the plot and so stay far shorter.
template <class... A>
std::string Format(const char* format, A... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// %g drops trailing zeros, so a tick reads 2.5 or 10 and not 2.500000 or 10.000000.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// An axis from 0 in a few round steps that reaches past every value.
struct Scale {
    double step = 1;
    int ticks = 1;
    double max() const { return step * ticks; }

    // Takes the smallest round step that needs no more than six ticks. For 43: 43 / 6 is about
    // 7.2, so the power is 1; steps 1, 2, 2.5 and 5 need 43, 22, 18 and 9 ticks, step 10 needs 5,
    // and the axis ends at 50.
    static Scale Covering(double highest) {
        // Written as a negation so that NaN is caught too. The default scale runs from 0 to 1,
        // which keeps max() above zero for the callers that divide by it.
        if (!(highest > 0)) return {};
        double power = std::pow(10.0, std::floor(std::log10(highest / kMaxTicks)));
        for (double m : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
            double step = m * power;
            // The small tolerance keeps a quotient that should be whole, but comes out a hair
            // above it, from being rounded up to one tick more.
            int ticks = int(std::ceil(highest / step - 1e-9));
            if (ticks <= kMaxTicks) return {step, std::max(ticks, 1)};
        }
        return {20 * power, kMaxTicks};
    }
};

// A spread of dots over a row that is the same on every run.
double Jitter(size_t i) {
    // Stepping by the golden ratio's fraction puts neighbouring dots far apart without a random
    // source. The offsets lie between -8.4 and 8.4, the half height of a box: dot 0 gets -8.4, dot
    // 1 about 2.0, dot 2 about -4.4.
    double golden = 0.6180339887498949;
    double t = std::fmod(double(i) * golden, 1.0);
    return (t - 0.5) * 0.6 * kRowHeight;
}

// Collects the picture as text, one element per line. The constructor writes the opening tag and a
// white background, which must come first or it would hide the drawing, and Finish adds the
// closing tag.
class Svg {
public:
    Svg(double height) : height_(height) {
        Add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
            "font-family=\"sans-serif\" font-size=\"12\">",
            kWidth, height_, kWidth, height_);
        // Add passes its text through snprintf even without arguments, so a literal percent sign
        // has to be doubled.
        Add("<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>");
    }

    template <class... A>
    void Add(const char* format, A... args) {
        // An element is cut at 511 characters here. A curve's path grows with its number of steps,
        // so it goes through Raw instead.
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        text_ += line;
        text_ += '\n';
    }
    // The words are escaped and passed as an argument, so a percent sign in them is harmless.
    // `extra` is pasted into the tag as it is: it must be finished attributes with a space in
    // front.
    void Text(double x, double y, const std::string& words, const char* anchor = "start", const char* extra = "") {
        Add("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\"%s>%s</text>", x, y, anchor, extra, Escape(words).c_str());
    }
    void Line(double x1, double y1, double x2, double y2, const char* colour, double width = 1) {
        Add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"/>", x1, y1, x2,
            y2, colour, width);
    }
    void Rect(double x, double y, double w, double h, const char* fill, const char* stroke = "none") {
        Add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" stroke=\"%s\"/>", x, y, w, h, fill,
            stroke);
    }
    // Neither formats nor escapes nor shortens, so the caller hands over a complete, valid
    // element.
    void Raw(const std::string& element) {
        text_ += element;
        text_ += '\n';
    }
    // Leaves text_ without the closing tag and returns a completed copy.
    std::string Finish() { return text_ + "</svg>\n"; }

private:
    double height_;
    std::string text_;
};

// Has to add up the same parts as DrawPanel, or the last panel is cut off or followed by a gap.
// Two panels of three rows and no extra give 36 + 2 * (26 + 84 + 30 + 14) = 344.
double PictureHeight(const std::vector<BalancePlot::Panel>& panels, double extra) {
    double h = kTitleHeight + extra;
    for (const auto& p : panels) h += kPanelTitleHeight + kRowHeight * double(p.rows.size()) + kAxisHeight + kPanelGap;
    return h;
}

// Draws a panel's title, grid and axis around rows drawn by `row`; returns
// the top of the next panel.
template <class DrawRow>
double DrawPanel(Svg& svg, double top, const BalancePlot::Panel& panel, Scale scale, const std::string& unit,
                 DrawRow row) {
    svg.Text(8, top + 18, panel.title, "start", " font-weight=\"bold\" font-size=\"14\"");
    double rowsTop = top + kPanelTitleHeight;
    double rowsBottom = rowsTop + kRowHeight * double(panel.rows.size());
    // One line more than there are ticks, because the axis has a line at both ends. The grid is
    // drawn before the rows so that the data lies on top of it.
    for (int t = 0; t <= scale.ticks; ++t) {
        double value = scale.step * t;
        double x = kLabelWidth + kPlotWidth * t / scale.ticks;
        svg.Line(x, rowsTop, x, rowsBottom, t == 0 ? "#888888" : "#e3e3e3");
        svg.Text(x, rowsBottom + 14, Number(value), "middle", " fill=\"#555555\"");
    }
    svg.Text(kLabelWidth + kPlotWidth / 2, rowsBottom + 27, unit, "middle", " fill=\"#555555\"");
    for (size_t i = 0; i < panel.rows.size(); ++i) {
        // The middle of row i: 14 below the top for the first row, 42 for the second. Text is set
        // 4 lower, since SVG places it by its baseline.
        double middle = rowsTop + kRowHeight * (double(i) + 0.5);
        svg.Text(kLabelWidth - 8, middle + 4, panel.rows[i].label, "end");
        // A row without values is never passed to `row`, so the drawing callbacks can count on at
        // least one value.
        if (panel.rows[i].values.empty())
            svg.Text(kLabelWidth + 6, middle + 4, "no round played", "start",
                     " fill=\"#999999\" font-style=\"italic\"");
        else
            row(i, middle);
    }
    return rowsBottom + kAxisHeight + kPanelGap;
}

}  // namespace

std::string BalancePlot::Boxes(const std::string& title, const std::string& unit, const std::vector<Panel>& panels) {
    // Starting from 0 means an empty picture, or one with only zeros, gets the default scale.
    double highest = 0;
    for (const auto& p : panels)
        for (const auto& r : p.rows)
            for (double v : r.values) highest = std::max(highest, v);
    Scale scale = Scale::Covering(highest);
    // Maps a value to an x position. Clamping keeps anything below 0 or past the axis end on the
    // plot's edge instead of letting it run over the labels.
    auto X = [&](double v) { return kLabelWidth + kPlotWidth * std::clamp(v / scale.max(), 0.0, 1.0); };

    Svg svg(PictureHeight(panels, 0));
    svg.Text(8, 24, title, "start", " font-weight=\"bold\" font-size=\"16\"");
    double top = kTitleHeight;
    for (const auto& panel : panels) {
        top = DrawPanel(svg, top, panel, scale, unit, [&](size_t i, double middle) {
            const Row& row = panel.rows[i];
            // The colours repeat after six rows, so a seventh loadout shares the first one's
            // colour.
            const char* colour = kRowColours[i % std::size(kRowColours)];
            BalanceStats s = BalanceStats::Of(row.values);
            double half = kRowHeight * 0.3;
            svg.Line(X(s.lowWhisker), middle, X(s.q1), middle, colour);
            svg.Line(X(s.q3), middle, X(s.highWhisker), middle, colour);
            svg.Line(X(s.lowWhisker), middle - half / 2, X(s.lowWhisker), middle + half / 2, colour);
            svg.Line(X(s.highWhisker), middle - half / 2, X(s.highWhisker), middle + half / 2, colour);
            // When the quartiles coincide the box would have no width and vanish, so it is kept at
            // least half a unit wide. The fill is faint to leave the grid visible.
            svg.Add(
                "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" fill-opacity=\"0.18\" "
                "stroke=\"%s\"/>",
                X(s.q1), middle - half, std::max(X(s.q3) - X(s.q1), 0.5), 2 * half, colour, colour);
            svg.Line(X(s.median), middle - half, X(s.median), middle + half, colour, 3);
            // Dots come last and lie over the box. The offset depends on the value's position in
            // the row, so the same values in another order move their dots.
            for (size_t k = 0; k < row.values.size(); ++k)
                svg.Add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\" fill-opacity=\"0.7\"/>",
                        X(row.values[k]), middle + Jitter(k), colour);
        });
    }
    return svg.Finish();
}

std::string BalancePlot::StackedBars(const std::string& title, const std::string& unit,
                                     const std::vector<std::string>& series, const std::vector<Panel>& panels) {
    double highest = 0;
    // The scale has to cover whole bars, so it is the rows' sums that count here and not their
    // single values.
    for (const auto& p : panels)
        for (const auto& r : p.rows)
            highest = std::max(highest, std::accumulate(r.values.begin(), r.values.end(), 0.0));
    Scale scale = Scale::Covering(highest);
    // Gives a width and not a position, since the pieces are laid end to end. On an axis ending at
    // 5, a piece of 3.5 is 560 * 0.7 = 392 wide.
    auto W = [&](double v) { return kPlotWidth * std::clamp(v / scale.max(), 0.0, 1.0); };

    Svg svg(PictureHeight(panels, kLegendHeight));
    svg.Text(8, 24, title, "start", " font-weight=\"bold\" font-size=\"16\"");
    double x = kLabelWidth;
    for (size_t k = 0; k < series.size(); ++k) {
        svg.Rect(x, kTitleHeight + 4, 14, 14, kSeriesColours[k % std::size(kSeriesColours)]);
        svg.Text(x + 20, kTitleHeight + 15, series[k]);
        // SVG text has no known width here, so each legend entry reserves about 7 per byte of its
        // name plus 40 for the square and the gaps. A six-letter name moves the next entry by 82.
        x += 40 + 7.0 * double(series[k].size());
    }
    double top = kTitleHeight + kLegendHeight;
    for (const auto& panel : panels) {
        top = DrawPanel(svg, top, panel, scale, unit, [&](size_t i, double middle) {
            const Row& row = panel.rows[i];
            double left = kLabelWidth, half = kRowHeight * 0.32;
            // `left` moves to the end of each piece, so after the loop it is the end of the bar,
            // where the total is written.
            for (size_t k = 0; k < row.values.size(); ++k) {
                svg.Rect(left, middle - half, W(row.values[k]), 2 * half,
                         kSeriesColours[k % std::size(kSeriesColours)]);
                left += W(row.values[k]);
            }
            double total = std::accumulate(row.values.begin(), row.values.end(), 0.0);
            char words[32];
            std::snprintf(words, sizeof words, "%.1f", total);
            svg.Text(left + 5, middle + 4, words);
        });
    }
    return svg.Finish();
}

std::string BalancePlot::SurvivalCurves(const std::string& title, const std::vector<CurvePanel>& panels) {
    constexpr double kCurveHeight = 220;
    double longest = 0;
    size_t labels = 0;
    for (const auto& p : panels)
        for (const auto& c : p.curves) {
            longest = std::max(longest, c.curve.lastSeen);
            // The longest legend of all panels, since every panel is given the same height.
            labels = std::max(labels, p.curves.size());
        }
    Scale scale = Scale::Covering(longest);
    double plotLeft = kLabelWidth + 24;  // room for the shares' labels beside the legend
    auto X = [&](double t) { return plotLeft + kPlotWidth * std::clamp(t / scale.max(), 0.0, 1.0); };
    double legendHeight = kRowHeight * double(labels);
    double panelHeight = kPanelTitleHeight + kCurveHeight + kAxisHeight + kPanelGap;
    // A panel is as tall as its plot or its legend, whichever needs more. The plot takes 290, and
    // the legend outgrows it from nine curves on (26 + 252 + 14 = 292). The loop below must
    // advance `top` by the same amount.
    Svg svg(kTitleHeight + double(panels.size()) * std::max(panelHeight, kPanelTitleHeight + legendHeight + kPanelGap));
    svg.Text(8, 24, title, "start", " font-weight=\"bold\" font-size=\"16\"");
    double top = kTitleHeight;
    for (const auto& panel : panels) {
        svg.Text(8, top + 18, panel.title, "start", " font-weight=\"bold\" font-size=\"14\"");
        double plotTop = top + kPanelTitleHeight, plotBottom = plotTop + kCurveHeight;
        // SVG's y axis points down, so a larger share is subtracted from the bottom: share 1 lies
        // at plotTop and share 0 at plotBottom.
        auto Y = [&](double share) { return plotBottom - kCurveHeight * std::clamp(share, 0.0, 1.0); };
        for (int t = 0; t <= scale.ticks; ++t) {
            double x = plotLeft + kPlotWidth * t / scale.ticks;
            svg.Line(x, plotTop, x, plotBottom, t == 0 ? "#888888" : "#e3e3e3");
            svg.Text(x, plotBottom + 14, Number(scale.step * t), "middle", " fill=\"#555555\"");
        }
        for (double share : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            svg.Line(plotLeft, Y(share), plotLeft + kPlotWidth, Y(share), share == 0.5 ? "#bbbbbb" : "#eeeeee");
            svg.Text(plotLeft - 4, Y(share) + 4, Number(share * 100) + "%", "end", " fill=\"#555555\"");
        }
        svg.Text(plotLeft + kPlotWidth / 2, plotBottom + 27, "seconds up", "middle", " fill=\"#555555\"");
        for (size_t i = 0; i < panel.curves.size(); ++i) {
            const Curve& c = panel.curves[i];
            const char* colour = kRowColours[i % std::size(kRowColours)];
            svg.Rect(8, plotTop + kRowHeight * double(i) + 4, 12, 12, colour);
            svg.Text(26, plotTop + kRowHeight * double(i) + 14, c.label);
            // The legend entry is already drawn at this point, so a loadout without a curve is
            // still listed.
            if (c.curve.steps.empty()) continue;
            std::string path = Format("M%.1f,%.1f", X(0), Y(1));
            // Across first, then down: the share keeps its old level until the moment of the step.
            // Joining the points directly would draw a slope the estimate does not have.
            for (const auto& step : c.curve.steps) path += Format(" H%.1f V%.1f", X(step.seconds), Y(step.surviving));
            // Carries the last level on to the last time seen, so rounds that outlived the last
            // step still show in the line.
            path += Format(" H%.1f", X(c.curve.lastSeen));
            svg.Raw("<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>");
            for (double t : c.censored) {
                // Finds the curve's height at time t: 1 before the first step, otherwise the level
                // after the last step not later than t. This relies on the steps being in order of
                // time. A step at exactly t counts, so the mark sits on the lower level.
                double before = 1;
                for (const auto& step : c.curve.steps)
                    if (step.seconds <= t) before = step.surviving;
                svg.Line(X(t), Y(before) - 4, X(t), Y(before) + 4, colour);
            }
        }
        top += std::max(panelHeight, kPanelTitleHeight + legendHeight + kPanelGap);
    }
    return svg.Finish();
}

}  // namespace tools
