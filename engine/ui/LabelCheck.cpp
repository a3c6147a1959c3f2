#include "engine/ui/LabelCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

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

const char* KindName(LabelFinding::Kind kind) {
    switch (kind) {
        case LabelFinding::Kind::Overflow: return "overflows its box";
        case LabelFinding::Kind::MissingGlyphs: return "has characters without a glyph";
        case LabelFinding::Kind::OffArt: return "spills over its art";
    }
    return "";
}

}  // namespace

std::string LabelFinding::Describe() const {
    return fmt::format("{} {}{}: \"{}\"", path, KindName(kind), detail.empty() ? "" : " (" + detail + ")", text);
}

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
        if (m.missingGlyphs > 0)
            findings.push_back({LabelFinding::Kind::MissingGlyphs, path, l->text, fmt::format("{}", m.missingGlyphs)});
        const GameObject* root = CanvasRoot(l->gameObject());
        auto [it, made] = orders.try_emplace(root);
        if (made) DrawOrder(root, it->second);
        const Image* art = ArtUnder(*l, it->second);
        if (!art) continue;
        const ScreenRect a = art->GetScreenRect();
        const ScreenRect t = l->DrawnInkRect();
        if (t.w <= 0 || t.h <= 0) continue;
        const UiRect local = art->LocalRect();
        const float scale = local.w > 0 ? a.w / local.w : 1.0f;
        // The ink keeps off the art's outline: sideways by the outline and some air, up and
        // down by the outline.
        const float side = kOutline * scale, edge = kOutlineVertical * scale;
        const float left = (a.x + side) - t.x, right = (t.x + t.w) - (a.x + a.w - side);
        const float below = (a.y + edge) - t.y, above = (t.y + t.h) - (a.y + a.h - edge);
        const float worst = std::max({left, right, below, above});
        if (worst > 0.0f)
            findings.push_back({LabelFinding::Kind::OffArt, path, l->text,
                                fmt::format("{:.0f} px onto or past the edge of {}", worst / scale, art->gameObject()->Path())});
    }
    return findings;
}

}  // namespace engine
