#include "engine/ui/LabelCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <set>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Graphics of one canvas in the order they are drawn (components, then children).
void DrawOrder(const GameObject* o, std::vector<const Graphic*>& out) {
    if (!o->ActiveSelf()) return;
    for (const auto& c : o->Components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get())) out.push_back(g);
    for (const auto& child : o->Children()) DrawOrder(child.get(), out);
}

const GameObject* CanvasRoot(const GameObject* o) {
    const GameObject* root = o;
    for (const GameObject* p = o; p; p = p->Parent())
        if (p->GetComponent<Canvas>()) root = p;
    return root;
}

// The art a label sits on: the last image drawn before it that covers the middle of its box
// (a button's plate, the tab under a tab's word, the panel around a caption).
const Image* ArtUnder(const Label& label, const std::vector<const Graphic*>& order) {
    const ScreenRect box = label.GetScreenRect();
    const Vec2 middle{box.x + box.w / 2, box.y + box.h / 2};
    const Image* art = nullptr;
    for (const Graphic* g : order) {
        if (g == &label) break;
        const auto* image = dynamic_cast<const Image*>(g);
        if (image && image->DrawnSprite() && image->DrawnColor().a > 0.0f && image->GetScreenRect().Contains(middle))
            art = image;
    }
    return art;
}

// Where text on the art may put its ink (screen px): inside the face its frame gives, with a
// little air, or else clear of the outline; `scale` is screen px per reference px.
ScreenRect FaceOf(const Image& art, float& scale) {
    const ScreenRect a = art.GetScreenRect();
    const UiRect local = art.LocalRect();
    scale = local.w > 0 ? a.w / local.w : 1.0f;
    float left = LabelCheck::kOutline * scale, right = left;
    float top = LabelCheck::kOutlineVertical * scale, bottom = top;
    if (art.frame.Any()) {
        // A sliced picture keeps its borders at the sprite's size; a stretched one scales them.
        float fx = scale, fy = scale;
        const Sprite* sprite = art.DrawnSprite();
        if (!art.slice.Any() && sprite && sprite->Size().x > 0 && sprite->Size().y > 0) {
            fx = a.w / sprite->Size().x;
            fy = a.h / sprite->Size().y;
        }
        const float air = LabelCheck::kAir * scale;
        left = art.frame.left * fx + air;
        right = art.frame.right * fx + air;
        top = art.frame.top * fy + air;
        bottom = art.frame.bottom * fy + air;
    }
    return {a.x + left, a.y + bottom, a.w - left - right, a.h - top - bottom};
}

// Which labels a reader compares: the same label (by name) in sibling objects of one size
// (the cards of a list, the tabs of a row), whatever their text.
std::string KindOf(const Label& label) {
    const GameObject* o = label.gameObject();
    const GameObject* parent = o->Parent();
    const UiRect own = label.LocalRect();
    std::string key = fmt::format("{}@{:.0f}x{:.0f}", o->name, own.w, own.h);
    if (!parent) return key;
    const auto* parentRect = parent->GetComponent<RectTransform>();
    const Vec2 size = parentRect ? parentRect->Rect().Size() : Vec2{};
    const std::string grand = parent->Parent() ? parent->Parent()->Path() : "";
    return fmt::format("{}/*{:.0f}x{:.0f}/{}", grand, size.x, size.y, key);
}

struct SeenSize {
    float size;
    std::string path, text;
    std::set<std::string> paths;  // the kind's labels seen so far
};

// A readout of numbers (a counter, a price) may shrink as its value grows.
bool HasLetters(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || std::isalpha(c)) return true;
    return false;
}

std::map<std::string, SeenSize>& SeenSizes() {
    static std::map<std::string, SeenSize> seen;
    return seen;
}

const char* KindName(LabelFinding::Kind kind) {
    switch (kind) {
        case LabelFinding::Kind::Overflow: return "overflows its box";
        case LabelFinding::Kind::MissingGlyphs: return "has characters without a glyph";
        case LabelFinding::Kind::OffArt: return "spills over its art";
        case LabelFinding::Kind::MixedSizes: return "is another size than its kind";
        case LabelFinding::Kind::Leftover: return "ends on a line of one short word";
        case LabelFinding::Kind::CutWord: return "breaks inside a word";
    }
    return "";
}

}  // namespace

std::string LabelFinding::Describe() const {
    return fmt::format("{} {}{}: \"{}\"", path, KindName(kind), detail.empty() ? "" : " (" + detail + ")", text);
}

void LabelCheck::Forget() { SeenSizes().clear(); }

std::vector<LabelFinding> LabelCheck::Run() {
    uint64_t frame = 0;
    for (const Label* l : Label::All()) frame = std::max(frame, l->DrawnFrame());
    std::vector<LabelFinding> findings;
    if (frame == 0) return findings;
    std::vector<const Label*> drawn;
    for (const Label* l : Label::All())
        if (l->DrawnFrame() == frame && l->gameObject() && l->gameObject()->ActiveInHierarchy() && !l->text.empty())
            drawn.push_back(l);
    // One order whatever the set's pointer order, so reports compare between runs.
    std::sort(drawn.begin(), drawn.end(),
              [](const Label* a, const Label* b) { return a->gameObject()->Path() < b->gameObject()->Path(); });
    std::map<const GameObject*, std::vector<const Graphic*>> orders;
    for (const Label* l : drawn) {
        const std::string path = l->gameObject()->Path();
        const LabelMetrics& m = l->Metrics();
        if (!m.fits)
            findings.push_back({LabelFinding::Kind::Overflow, path, l->text, fmt::format("even at {} px", m.fontSize)});
        if (m.leftover) findings.push_back({LabelFinding::Kind::Leftover, path, l->text, ""});
        if (m.cutWords > 0)
            findings.push_back({LabelFinding::Kind::CutWord, path, l->text, fmt::format("{} lines", m.cutWords)});
        if (m.missingGlyphs > 0)
            findings.push_back({LabelFinding::Kind::MissingGlyphs, path, l->text, fmt::format("{}", m.missingGlyphs)});
        if (l->autoSize && HasLetters(l->text)) {
            // Only a label that shrinks to fit can come out at another size. A lone title
            // may shrink for a long name; cards of a kind (sibling labels, or a size group)
            // may not.
            auto [seen, first] = SeenSizes().try_emplace(KindOf(*l), SeenSize{m.fontSize, path, l->text, {}});
            seen->second.paths.insert(path);
            const bool kind = seen->second.paths.size() > 1 || !l->sizeGroup.empty();
            if (!first && kind && std::fabs(seen->second.size - m.fontSize) > 0.5f)
                findings.push_back({LabelFinding::Kind::MixedSizes, path, l->text,
                                    fmt::format("{} px, {} px at {}: \"{}\"", m.fontSize, seen->second.size,
                                                seen->second.path, seen->second.text)});
        }
        const GameObject* root = CanvasRoot(l->gameObject());
        auto [it, made] = orders.try_emplace(root);
        if (made) DrawOrder(root, it->second);
        const ScreenRect t = l->DrawnInkRect();
        if (t.w <= 0 || t.h <= 0) continue;
        // The art right under the text, and the card, button or panel the label belongs to
        // (its nearest ancestor with a picture) when that one knows its face. A ribbon or
        // badge set on a panel's edge on purpose is its own art, so the panel is not asked.
        std::vector<const Image*> arts;
        if (const Image* under = ArtUnder(*l, it->second)) arts.push_back(under);
        for (const GameObject* p = l->gameObject()->Parent(); p; p = p->Parent()) {
            const Image* own = p->GetComponent<Image>();
            if (!own || !own->DrawnSprite() || !(own->DrawnColor().a > 0.0f)) continue;
            if (own->frame.Any() && std::find(arts.begin(), arts.end(), own) == arts.end()) arts.push_back(own);
            break;
        }
        for (const Image* art : arts) {
            float scale = 1.0f;
            const ScreenRect face = FaceOf(*art, scale);
            const float left = face.x - t.x, right = (t.x + t.w) - (face.x + face.w);
            const float below = face.y - t.y, above = (t.y + t.h) - (face.y + face.h);
            const float worst = std::max({left, right, below, above});
            if (worst > 0.0f)
                findings.push_back({LabelFinding::Kind::OffArt, path, l->text,
                                    fmt::format("{:.0f} px onto or past the edge of {}", worst / scale,
                                                art->gameObject()->Path())});
        }
    }
    return findings;
}

}  // namespace engine
