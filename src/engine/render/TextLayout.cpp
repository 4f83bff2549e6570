/*
 * Turns UTF-8 text into placed glyphs in two steps: the text is broken into lines measured in font
 * pixels, then the lines are aligned and multiplied by a whole-number scale into screen pixels.
 * LayOutText picks the first scale and, when a fit box is set, repeats the whole layout at smaller
 * scales. LineBreaker measures and breaks, and its Advance also moves the pen in LayOutAt, so that
 * measured widths and drawn positions agree.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr char32_t kSpace = U' ';

// One laid-out line: its characters and its width in font pixels.
struct Line {
    std::u32string text;
    int width = 0;
};

class LineBreaker {
public:
    LineBreaker(const PixelFont& font, int maxWidth) : font_(font), max_(maxWidth) {}

    // Newlines split first, each part being wrapped by itself. The `<=` lets an empty last part
    // through: "a\n" gives two lines, the second empty.
    std::vector<Line> Break(const std::u32string& text) {
        std::vector<Line> lines;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(U'\n', start);
            if (end == std::u32string::npos) end = text.size();
            BreakParagraph(text.substr(start, end - start), lines);
            start = end + 1;
        }
        return lines;
    }

    int Advance(char32_t c) const {
        const PixelFont::Glyph* g = font_.Find(c);
        return g ? g->width : 0;
    }
    int Width(const std::u32string& s) const {
        int w = 0;
        // Spacing goes between characters, not after the last: widths 5 and 5 with spacing 1 make
        // 11.
        for (size_t i = 0; i < s.size(); ++i) w += Advance(s[i]) + (i ? font_.spacing() : 0);
        return w;
    }

private:
    void BreakParagraph(const std::u32string& p, std::vector<Line>& lines) {
        // Without a limit the paragraph stays as it is, with its leading and trailing spaces; the
        // wrapping below drops those.
        if (max_ <= 0) {
            lines.push_back({p, Width(p)});
            return;
        }
        Line line;
        size_t i = 0;
        while (i < p.size()) {
            // The next word with the spaces before it.
            size_t wordStart = p.find_first_not_of(kSpace, i);
            if (wordStart == std::u32string::npos) break;
            size_t wordEnd = p.find(kSpace, wordStart);
            if (wordEnd == std::u32string::npos) wordEnd = p.size();
            std::u32string gap = line.text.empty() ? std::u32string() : p.substr(i, wordStart - i);
            std::u32string word = p.substr(wordStart, wordEnd - wordStart);
            std::u32string joined = line.text + gap + word;
            // An empty line takes any word, however wide; otherwise an empty line would be pushed
            // before it.
            if (Width(joined) <= max_ || line.text.empty()) {
                line.text = joined;
            } else {
                lines.push_back({line.text, Width(line.text)});
                line.text = word;
            }
            // A word wider than a line is cut where it must be.
            while (Width(line.text) > max_ && line.text.size() > 1) {
                // At least one character is taken, even one wider than the limit, so that each
                // pass shortens the text and the loop ends. With glyphs 3 wide, spacing 1 and a
                // limit of 11, "abcde" is cut after "abc" (11), and "de" stays open for the next
                // word.
                size_t fit = 1;
                while (fit < line.text.size() && Width(line.text.substr(0, fit + 1)) <= max_) ++fit;
                lines.push_back({line.text.substr(0, fit), Width(line.text.substr(0, fit))});
                line.text = line.text.substr(fit);
            }
            i = wordEnd;
        }
        line.width = Width(line.text);
        lines.push_back(line);
    }

    const PixelFont& font_;
    int max_;
};

TextLayout LayOutAt(const PixelFont& font, const std::u32string& text, int scale, const TextOptions& o) {
    TextLayout out;
    out.scale = scale;
    // Rounded down to font pixels: 100 at scale 3 gives 33. The floor of 1 matters because 0 would
    // turn wrapping off.
    int maxWidth = o.wrapWidth > 0 ? std::max(1, int(std::floor(o.wrapWidth / float(scale)))) : 0;
    LineBreaker breaker(font, maxWidth);
    std::vector<Line> lines = breaker.Break(text);
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    out.lines = int(lines.size());
    out.width = widest * scale;
    // The last line counts only its glyph height: 3 lines with an advance of 10 and a height of 8
    // make 28 font pixels.
    out.height = lines.empty() ? 0 : ((out.lines - 1) * font.lineAdvance() + font.height()) * scale;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        // Lines align within the widest line, not the wrap width. Halving an odd rest rounds down,
        // so 5 spare pixels put 2 on the left.
        int free = widest - l.width;
        int x = o.align == TextAlign::Left ? 0 : o.align == TextAlign::Right ? free : free / 2;
        int y = int(n) * font.lineAdvance();
        for (char32_t c : l.text) {
            if (!font.Has(c)) out.complete = false;
            if (c != kSpace) out.glyphs.push_back({c, x * scale, y * scale});
            x += breaker.Advance(c) + font.spacing();
        }
    }
    return out;
}

}  // namespace

TextLayout LayOutText(const PixelFont& font, std::string_view utf8, const TextOptions& options) {
    if (font.empty() || utf8.empty()) return {};
    std::u32string text = DecodeUtf8(utf8);
    int scale = font.ScaleFor(options.pixelSize);
    TextLayout layout = LayOutAt(font, text, scale, options);
    bool fitting = options.fitBox.x > 0 && options.fitBox.y > 0;
    // Wrapping is redone at each scale, since a wrap width of 100 holds 33 font pixels at scale 3
    // but 50 at scale 2.
    while (fitting && scale > 1 && (layout.width > options.fitBox.x || layout.height > options.fitBox.y))
        layout = LayOutAt(font, text, --scale, options);
    return layout;
}

bool FontCovers(const PixelFont& font, std::string_view utf8) {
    for (char32_t c : DecodeUtf8(utf8))
        if (c != U'\n' && !font.Has(c)) return false;
    return true;
}

// A block larger than the box hangs over evenly when centred: 120 in a box of 100 starts 10 pixels
// before it.
Vec2 TextLayout::OriginIn(Vec2 topLeft, Vec2 size, TextAlign align, bool top) const {
    float x = align == TextAlign::Left    ? topLeft.x
              : align == TextAlign::Right ? topLeft.x + size.x - float(width)
                                          : topLeft.x + (size.x - float(width)) * 0.5f;
    float y = top ? topLeft.y : topLeft.y + (size.y - float(height)) * 0.5f;
    return {std::round(x), std::round(y)};
}

}  // namespace engine
