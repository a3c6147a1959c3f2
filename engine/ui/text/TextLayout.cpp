/*
 * Breaks styled text into lines and measures them for drawing. Construction does the work that
 * does not depend on size: decoding into characters, grouping them into clusters, giving each
 * cluster a font face and break level, and collecting clusters into segments. Lay can then be
 * called for different scales and widths; it fills line ranges from the segments, rescues a lone
 * last word, and builds positioned runs. Ranges and segments hold cluster indices, while clusters
 * hold character indices, with ends exclusive throughout.
 */
#include "engine/ui/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include "engine/ui/text/LineBreaker.h"
#include "engine/ui/text/Unicode.h"

namespace engine {
namespace {

constexpr int kMaxPixelSize = 2048;

// Tab falls in this range, so Decode turns it into a space before asking, and CharacterCount
// exempts it.
bool IsDroppedControl(char32_t cp) { return (cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFEFF; }

}  // namespace

// The order matters: fonts and breaks are stored in clusters, and segments are cut from the
// breaks. The library is kept by pointer and must outlive the layout; the span styles are copied.
TextLayout::TextLayout(FontLibrary& fonts, const std::vector<TextSpan>& spans, std::string_view language)
    : fonts_(&fonts) {
    Decode(spans);
    BuildClusters();
    AssignFonts(language);
    FindBreaks(language);
    BuildSegments();
}

// Prepares clusters and breaks for LineStarts without any fonts or segments, so Lay must not be
// used on such an object. The span indices are filled with 0 because BuildClusters reads one per
// character.
TextLayout::TextLayout(std::u32string_view text, std::string_view language) {
    chars_.assign(text);
    charSpan_.assign(chars_.size(), 0);
    BuildClusters();
    FindBreaks(language);
}

// Fallback breaks are reported as well as Preferred ones. No control characters are dropped on
// this path, so the indices match the text passed in.
std::vector<uint32_t> TextLayout::LineStarts(std::u32string_view text, std::string_view language) {
    const TextLayout layout(text, language);
    std::vector<uint32_t> starts;
    for (const Cluster& c : layout.clusters_)
        if (c.breakBefore != BreakLevel::None) starts.push_back(c.begin);
    return starts;
}

void TextLayout::Decode(const std::vector<TextSpan>& spans) {
    spans_.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        // Span indices have 16 bits. From the 65,537th span on, text is still kept but takes the
        // style of the 65,536th.
        const uint16_t index = static_cast<uint16_t>(std::min<size_t>(spans_.size(), 0xFFFF));
        if (spans_.size() <= 0xFFFF) {
            TextSpan style = spans[i];
            style.text.clear();
            spans_.push_back(std::move(style));
        }
        for (char32_t cp : unicode::DecodeUtf8(spans[i].text)) {
            if (cp == '\t') cp = ' ';
            if (IsDroppedControl(cp)) continue;  // also drops '\r' of "\r\n"
            chars_.push_back(cp);
            charSpan_.push_back(index);
        }
    }
}

// A cluster is the smallest unit that a line can end on. Newlines and breaking spaces stand alone,
// which lets BuildSegments trim spaces, and nothing is merged into them. The first character
// decides the kind, so an ignorable character is Hidden when it stands by itself but part of the
// text when it continues a text cluster.
void TextLayout::BuildClusters() {
    const std::vector<bool> starts = LineBreaker::ClusterStarts(chars_);
    for (uint32_t i = 0; i < chars_.size(); ++i) {
        const char32_t cp = chars_[i];
        const bool lineBreak = cp == '\n';
        const bool space = unicode::IsBreakingSpace(cp);
        if (!clusters_.empty() && !lineBreak && !space) {
            Cluster& prev = clusters_.back();
            const char32_t prevLast = chars_[prev.end - 1];
            // Beyond grapheme clusters, Thai vowels stay with their consonant, so a word too
            // long for its line is never cut between them.
            const bool thai = unicode::IsThaiTrailing(cp) || unicode::IsThaiLeadingVowel(prevLast);
            if (prev.kind == Kind::Text && (!starts[i] || thai)) {
                prev.end = i + 1;
                continue;
            }
        }
        Cluster c;
        c.begin = i;
        c.end = i + 1;
        // A cluster has the style of its first character, even if a new span begins inside it.
        c.span = charSpan_[i];
        if (lineBreak) {
            c.kind = Kind::Newline;
        } else if (space) {
            c.kind = Kind::Space;
        } else if (unicode::IsDefaultIgnorable(cp)) {
            c.kind = Kind::Hidden;
        }
        clusters_.push_back(c);
    }
}

// Works in passes. Letters with a clear script choose their own face first; then neutral
// characters such as digits and punctuation borrow from a neighbour, so they do not change font in
// the middle of a phrase. The last pass counts the characters that the chosen faces cannot draw.
void TextLayout::AssignFonts(std::string_view language) {
    const std::vector<int>& order = fonts_->FaceOrder(language);
    // Becomes -1 only when the order is empty and the library has no faces.
    const int fallback = !order.empty() ? order.front() : (fonts_->FaceCount() > 0 ? 0 : -1);
    auto bold = [&](const Cluster& c) { return spans_[c.span].bold; };
    auto text = [&](const Cluster& c) { return std::u32string_view(chars_).substr(c.begin, c.end - c.begin); };
    auto base = [&](const Cluster& c) {
        for (uint32_t i = c.begin; i < c.end; ++i)
            if (!unicode::IsDefaultIgnorable(chars_[i])) return chars_[i];
        return chars_[c.begin];
    };
    // Ignorable characters are not required of a font. A negative face is refused here, so the
    // callers can pass "no neighbour" straight in.
    auto providesAll = [&](int face, const Cluster& c) {
        if (face < 0) return false;
        for (uint32_t i = c.begin; i < c.end; ++i)
            if (!unicode::IsDefaultIgnorable(chars_[i]) && !fonts_->Provides(face, bold(c), chars_[i])) return false;
        return true;
    };
    auto choose = [&](const Cluster& c) {
        const int face = fonts_->ChooseFace(text(c), bold(c), order);
        return face >= 0 ? face : fallback;
    };
    auto isStrong = [&](const Cluster& c) { return c.kind == Kind::Text && !unicode::IsNeutral(base(c)); };

    for (Cluster& c : clusters_)
        if (isStrong(c)) c.face = static_cast<int16_t>(choose(c));

    // Filled from right to left: each entry is the face of the nearest strong cluster at or after
    // it, or -1. For "( 東" with 東 in face 3 it becomes {3, 3, 3}, which spares a forward search
    // for each neutral cluster.
    std::vector<int> nextStrong(clusters_.size(), -1);
    for (size_t i = clusters_.size(); i-- > 0;) {
        if (isStrong(clusters_[i])) {
            nextStrong[i] = clusters_[i].face;
        } else if (i + 1 < clusters_.size()) {
            nextStrong[i] = nextStrong[i + 1];
        }
    }

    int prevStrong = -1;
    for (size_t i = 0; i < clusters_.size(); ++i) {
        Cluster& c = clusters_[i];
        if (isStrong(c)) {
            prevStrong = c.face;
            continue;
        }
        const int next = i + 1 < clusters_.size() ? nextStrong[i + 1] : -1;
        if (c.kind == Kind::Newline || c.kind == Kind::Hidden) {
            // Not drawn; the face only lends its line height to an empty line.
            c.face = static_cast<int16_t>(prevStrong >= 0 ? prevStrong : (next >= 0 ? next : fallback));
            continue;
        }
        // Opening brackets belong to what follows them, everything else to what precedes.
        const bool opening = unicode::IsOpening(base(c));
        const int first = opening ? next : prevStrong;
        const int second = opening ? prevStrong : next;
        int face = -1;
        if (providesAll(first, c)) {
            face = first;
        } else if (providesAll(second, c)) {
            face = second;
        } else {
            face = choose(c);
        }
        // Not remembered as prevStrong: digits after a symbol from some other font ("♥ 12")
        // should go back to the text's font, not follow the symbol's.
        c.face = static_cast<int16_t>(face);
    }

    // Newlines and hidden clusters are left out since they are not drawn. Spaces can count as
    // missing but do not set hasInk_, so a text of spaces has no ink.
    for (const Cluster& c : clusters_) {
        if (c.kind != Kind::Text && c.kind != Kind::Space) continue;
        for (uint32_t i = c.begin; i < c.end; ++i) {
            if (unicode::IsDefaultIgnorable(chars_[i])) continue;
            if (c.kind == Kind::Text) hasInk_ = true;
            if (!fonts_->Provides(c.face, bold(c), chars_[i])) ++missing_;
        }
    }
}

// Just the level at a cluster's first character is read, so a break that ICU offers inside a
// merged Thai cluster is lost. A cluster after a newline is Preferred whatever the breaker said.
void TextLayout::FindBreaks(std::string_view language) {
    const std::vector<BreakLevel> breaks = LineBreaker::LineBreaks(chars_, language);
    for (size_t i = 1; i < clusters_.size(); ++i) {
        Cluster& c = clusters_[i];
        const Cluster& p = clusters_[i - 1];
        c.breakBefore = p.kind == Kind::Newline ? BreakLevel::Preferred : breaks[c.begin];
    }
}

// Cuts at newlines and Preferred breaks, trimming trailing spaces from contentEnd but not from
// end. "ab cd\n" gives {0, 2, 3}, {3, 5, 5} with a hard break, and an empty {6, 6, 6}. That last
// one makes a trailing newline open an empty line, and since the final close is unconditional,
// segments_ has at least one entry for FillLines.
void TextLayout::BuildSegments() {
    auto close = [&](uint32_t begin, uint32_t end, bool hard) {
        uint32_t contentEnd = end;
        while (contentEnd > begin &&
               (clusters_[contentEnd - 1].kind == Kind::Space || clusters_[contentEnd - 1].kind == Kind::Hidden))
            --contentEnd;
        segments_.push_back(Segment{begin, contentEnd, end, hard});
    };
    uint32_t start = 0;
    for (uint32_t i = 0; i < clusters_.size(); ++i) {
        const Cluster& c = clusters_[i];
        if (c.kind == Kind::Newline) {
            close(start, i, true);
            start = i + 1;
        } else if (i > start && c.breakBefore == BreakLevel::Preferred) {
            close(start, i, false);
            start = i;
        }
    }
    close(start, static_cast<uint32_t>(clusters_.size()), false);
}

// Rounds before clamping, so size 36 at scale 1.5 gives 54, and at 0.01 it gives 0, which is
// raised to 1.
int TextLayout::PixelSize(uint16_t span, double pxPerRef) const {
    const double px = std::lround(static_cast<double>(spans_[span].size) * pxPerRef);
    return static_cast<int>(std::clamp(px, 1.0, static_cast<double>(kMaxPixelSize)));
}

TTF_Font* TextLayout::FontOf(const Cluster& c, double pxPerRef) {
    return fonts_->Get(c.face, spans_[c.span].bold, PixelSize(c.span, pxPerRef));
}

std::string TextLayout::Utf8Of(const Cluster& c) const {
    std::string out;
    for (uint32_t i = c.begin; i < c.end; ++i) unicode::AppendUtf8(out, chars_[i]);
    return out;
}

// Width of clusters [begin, end) drawn in pieces of one font and style each. Pieces of a
// segment are measured separately, so kerning across their seams is ignored here; the
// final lines are measured as whole runs.
int TextLayout::Measure(uint32_t begin, uint32_t end, double pxPerRef) {
    int total = 0;
    uint32_t i = begin;
    while (i < end) {
        if (clusters_[i].kind == Kind::Hidden) {
            ++i;
            continue;
        }
        const Cluster& first = clusters_[i];
        std::string utf8 = Utf8Of(first);
        uint32_t j = i + 1;
        for (; j < end; ++j) {
            // A hidden cluster is passed over without ending the piece, so the letters around it
            // are still shaped together.
            if (clusters_[j].kind == Kind::Hidden) continue;
            if (clusters_[j].face != first.face || clusters_[j].span != first.span) break;
            utf8 += Utf8Of(clusters_[j]);
        }
        // A piece without a font, or one that SDL_ttf cannot measure, adds no width.
        if (TTF_Font* font = FontOf(first, pxPerRef)) {
            if (const char* script = unicode::ScriptTag(chars_[first.begin])) TTF_SetFontScriptName(font, script);
            int w = 0;
            int h = 0;
            if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) == 0) total += w;
        }
        i = j;
    }
    return total;
}

LayoutLine TextLayout::BuildLine(const LineRange& range, double pxPerRef) {
    LayoutLine line;
    line.clusterBegin = range.begin;
    line.clusterEnd = range.end;
    // A run with no script of its own, such as digits, takes that of the run before it, or Latin
    // at the start of the line.
    const char* lastScript = "Latn";
    uint32_t i = range.begin;
    while (i < range.end) {
        if (clusters_[i].kind == Kind::Hidden) {
            ++i;
            continue;
        }
        const Cluster& first = clusters_[i];
        LayoutRun run;
        run.face = first.face;
        run.bold = spans_[first.span].bold;
        run.color = spans_[first.span].color;
        run.pixelSize = PixelSize(first.span, pxPerRef);
        uint32_t j = i;
        for (; j < range.end; ++j) {
            const Cluster& c = clusters_[j];
            if (c.kind == Kind::Hidden) continue;
            if (c.face != first.face || c.span != first.span) break;
            for (uint32_t k = c.begin; k < c.end; ++k) {
                if (!run.script) run.script = unicode::ScriptTag(chars_[k]);
                unicode::AppendUtf8(run.utf8, chars_[k]);
            }
        }
        const char32_t firstChar = chars_[first.begin];
        // Must happen before the early exits below: they skip the whole run, and without this step
        // the loop would repeat it forever.
        i = j;
        TTF_Font* font = fonts_->Get(run.face, run.bold, run.pixelSize);
        if (!font) continue;
        if (!run.script) run.script = lastScript;
        lastScript = run.script;
        TTF_SetFontScriptName(font, run.script);
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h) != 0) continue;
        // A first glyph that reaches left of the pen widens the measured surface. With w = 50 and
        // minx = -3, xStart is 3 and the advance 47, so the overhang does not push later runs to
        // the right.
        int minx = 0;
        if (TTF_GlyphMetrics32(font, firstChar, &minx, nullptr, nullptr, nullptr, nullptr) == 0 && minx < 0)
            run.xStart = -minx;
        run.ascent = TTF_FontAscent(font);
        run.surfaceHeight = h;
        run.topOverflow =
            fonts_->TopOverflow(run.face, run.bold, run.pixelSize, run.utf8, run.script, h - TTF_FontHeight(font));
        run.advance = std::max(0, w - run.xStart);
        run.x = line.width;
        line.width += run.advance;
        // Ink above the font's ascent moves from the descent side to the ascent side. A surface 48
        // high with ascent 30 and overflow 5 gives 35 above the baseline and 13 below, still 48
        // together.
        line.ascent = std::max(line.ascent, run.ascent + run.topOverflow);
        line.descent = std::max(line.descent, h - run.ascent - run.topOverflow);
        line.runs.push_back(std::move(run));
    }
    if (line.runs.empty() && !clusters_.empty()) {
        // An empty line is as tall as the text it sits in.
        const Cluster& c = clusters_[std::min<size_t>(range.metricsCluster, clusters_.size() - 1)];
        // For an empty line after a trailing newline, metricsCluster is one past the last cluster;
        // the clamp makes it use that newline, whose face was borrowed from the text.
        if (TTF_Font* font = FontOf(c, pxPerRef)) {
            line.ascent = TTF_FontAscent(font);
            line.descent = TTF_FontHeight(font) - line.ascent;
        }
    }
    return line;
}

// Greedy filling: each segment (a word, a phrase) goes on the current line if it fits,
// else starts the next one. A segment wider than a whole line is split at its fallback
// breaks, and a piece still too wide between clusters where it overflows. A line is
// measured whole: pieces measured one by one lose their fractional advances.
std::vector<TextLayout::LineRange> TextLayout::FillLines(double pxPerRef, int maxWidth, bool* leftover) {
    std::vector<LineRange> ranges;
    // The range starts empty and takes its line height from its own first cluster until a newline
    // says otherwise.
    LineRange current{segments_.front().begin, segments_.front().begin, segments_.front().begin};
    bool hasContent = false;
    auto startLine = [&](uint32_t at) {
        current = LineRange{at, at, at};
        hasContent = false;
    };
    // A maxWidth of zero or less means no limit. Measuring from the start of the line includes the
    // spaces between segments, which contentEnd had left out.
    auto fits = [&](uint32_t end) { return maxWidth <= 0 || Measure(current.begin, end, pxPerRef) <= maxWidth; };
    // Places [begin, end) with no break inside it unless it is wider than a line.
    auto place = [&](uint32_t begin, uint32_t end, auto&& split) {
        // With a limit of 100, a line of 60 that would grow to 130 is closed and the new piece
        // starts the next one. The space between them then belongs to neither range.
        if (hasContent && !fits(end)) {
            ranges.push_back(current);
            startLine(begin);
        }
        // Runs on an empty line, so the piece is wider than a whole line. A single cluster is
        // placed even if it overflows, since it cannot be split further.
        if (!hasContent && end - begin > 1 && !fits(end)) {
            split(begin, end);
            return;
        }
        current.end = end;
        if (end > begin) hasContent = true;
    };
    auto byCluster = [&](uint32_t begin, uint32_t end) {
        for (uint32_t k = begin; k < end; ++k) {
            // Requires content before wrapping, so a line gets at least one cluster however narrow
            // the box is.
            if (hasContent && !fits(k + 1)) {
                ranges.push_back(current);
                startLine(k);
            }
            current.end = k + 1;
            hasContent = true;
        }
    };
    // Fallback breaks at 2 and 4 in clusters 0 to 6 give the pieces [0, 2), [2, 4) and [4, 6). The
    // loop runs up to end itself to place the last one. The final line stays open, so the next
    // segment can continue on it.
    auto byFallback = [&](uint32_t begin, uint32_t end) {
        uint32_t pieceBegin = begin;
        for (uint32_t k = begin + 1; k <= end; ++k) {
            if (k < end && clusters_[k].breakBefore == BreakLevel::None) continue;
            place(pieceBegin, k, byCluster);
            pieceBegin = k;
        }
    };
    for (const Segment& seg : segments_) {
        place(seg.begin, seg.contentEnd, byFallback);
        if (seg.hardBreak) {
            // A blank line has no runs, so its height comes from its newline. The next line starts
            // after the newline, which belongs to no range.
            current.metricsCluster = seg.end;  // the newline itself
            current.paragraphEnd = true;
            ranges.push_back(current);
            startLine(seg.end + 1);
        }
    }
    current.paragraphEnd = true;
    ranges.push_back(current);
    const bool left = maxWidth > 0 && AvoidLoneLetters(ranges, pxPerRef, maxWidth);
    if (leftover) *leftover = left;
    return ranges;
}

// Counts text clusters by their first character, so a letter with its marks is one and punctuation
// is none.
int TextLayout::Letters(const LineRange& r) const {
    int n = 0;
    for (uint32_t k = r.begin; k < r.end; ++k)
        if (clusters_[k].kind == Kind::Text && u_isalnum(static_cast<UChar32>(chars_[clusters_[k].begin]))) ++n;
    return n;
}

// A paragraph's last line of one letter ("た", "ก"), or of one short word ("คุณ!", "in."),
// reads as a leftover.
bool TextLayout::IsLeftover(const LineRange& last) const {
    const int letters = Letters(last);
    if (letters == 1) return true;
    // A line without letters, such as bare punctuation or an empty one, is not treated as a
    // leftover.
    if (letters == 0 || letters > kShortWord) return false;
    // A Preferred break further in means that the line holds more than one word: "a b" is not a
    // leftover.
    for (uint32_t k = last.begin + 1; k < last.end; ++k)
        if (clusters_[k].breakBefore == BreakLevel::Preferred && clusters_[k].kind != Kind::Space) return false;
    return true;
}

// A leftover last line takes the previous line's last piece along when both then fit.
bool TextLayout::AvoidLoneLetters(std::vector<LineRange>& ranges, double pxPerRef, int maxWidth) {
    // Zero can stand for "none" because the search stops above r.begin, so a found index is at
    // least 1.
    auto lastBreak = [&](const LineRange& r, BreakLevel level) -> uint32_t {
        for (uint32_t k = r.end; k-- > r.begin + 1;)
            if (clusters_[k].breakBefore >= level) return k;
        return 0;
    };
    bool leftover = false;
    for (size_t i = 1; i < ranges.size(); ++i) {
        LineRange& last = ranges[i];
        LineRange& prev = ranges[i - 1];
        // Both lines must belong to the same paragraph, so words are not pulled across a newline.
        if (!last.paragraphEnd || prev.paragraphEnd || !IsLeftover(last)) continue;
        // The last phrase or word boundary of the line before; a fallback break only if none.
        uint32_t k = lastBreak(prev, BreakLevel::Preferred);
        if (k == 0) k = lastBreak(prev, BreakLevel::Fallback);
        // For the lines "we are going" and "in." k is the start of "going". The first is cut and
        // trimmed to "we are" and the second becomes "going in.", so the boundary moves but the
        // number of lines stays the same.
        LineRange shorter{prev.begin, k, prev.metricsCluster, false};
        while (k != 0 && shorter.end > shorter.begin &&
               (clusters_[shorter.end - 1].kind == Kind::Space || clusters_[shorter.end - 1].kind == Kind::Hidden))
            --shorter.end;
        // The move is given up, and reported to the caller, if there is no boundary, if the line
        // before would keep no letters, or if the longer last line would not fit.
        if (k == 0 || Letters(shorter) == 0 || Measure(k, last.end, pxPerRef) > maxWidth) {
            leftover = true;
            continue;
        }
        prev = shorter;
        last.begin = k;
    }
    return leftover;
}

LayoutResult TextLayout::Lay(double pxPerRef, int maxWidth, float lineSpacing) {
    LayoutResult result;
    if (clusters_.empty()) return result;
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(lineSpacing > 0.0f) || lineSpacing > 10.0f) lineSpacing = 1.0f;
    const std::vector<LineRange> ranges = FillLines(pxPerRef, maxWidth, &result.leftover);
    // Counts wrapped lines that begin at a Fallback break or at no break. It runs after the
    // leftover step, so boundaries moved there are judged where they ended up.
    for (size_t i = 1; i < ranges.size(); ++i)
        if (!ranges[i - 1].paragraphEnd && ranges[i].begin < clusters_.size() &&
            clusters_[ranges[i].begin].breakBefore != BreakLevel::Preferred)
            ++result.cutWords;

    int y = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        LayoutLine line = BuildLine(ranges[i], pxPerRef);
        line.top = y;
        line.baseline = y + line.ascent;
        const int height = line.ascent + line.descent;
        // Spacing applies between lines but not below the last: two lines of height 20 at spacing
        // 1.5 take 30 + 20 = 50.
        y += i + 1 < ranges.size() ? static_cast<int>(std::lround(height * lineSpacing)) : height;
        result.width = std::max(result.width, line.width);
        result.lines.push_back(std::move(line));
    }
    result.height = std::max(0, y);
    return result;
}

// Must follow the same rules as Decode, so that the count equals the characters the layout holds.
// "a\tb\r\n" gives 4: the tab counts as a space and the carriage return is dropped.
uint32_t TextLayout::CharacterCount(const std::vector<TextSpan>& spans) {
    uint32_t n = 0;
    for (const TextSpan& span : spans)
        for (char32_t cp : unicode::DecodeUtf8(span.text))
            if (cp == '\t' || !IsDroppedControl(cp)) ++n;
    return n;
}

std::vector<RevealStop> TextLayout::RevealStops(const LayoutLine& line, double pxPerRef) {
    std::vector<RevealStop> stops;
    const uint32_t end = std::min<uint32_t>(line.clusterEnd, static_cast<uint32_t>(clusters_.size()));
    // A stop stores the position in the whole text, not in the line: if "ab cd" wraps after "ab",
    // the second line's first stop has 4 characters, space included. The width is capped because
    // Measure keeps the left overhang that BuildLine subtracts.
    for (uint32_t i = line.clusterBegin; i < end; ++i) {
        if (clusters_[i].kind == Kind::Hidden) continue;
        // The line so far measured whole, so the stop is where the next letter begins.
        stops.push_back({clusters_[i].end, std::min(line.width, Measure(line.clusterBegin, i + 1, pxPerRef))});
    }
    return stops;
}

}  // namespace engine
