#pragma once
// Checks every label drawn in the last frame the way a reader of its language would look at
// it: the text fits its box, every character has a glyph, and the text stays on the art it
// sits on (the last image drawn before it under the middle of its box: a button's plate,
// the tab under a tab's word) and inside the face of the card or panel it belongs to, and
// every card of a kind shows its text at one size.
#include <string>
#include <vector>

namespace engine {

struct LabelFinding {
    enum class Kind { Overflow, MissingGlyphs, OffArt, MixedSizes, Leftover, CutWord };
    Kind kind;
    std::string path;  // the label's object
    std::string text;
    std::string detail;
    std::string Describe() const;
};

class LabelCheck {
public:
    // The labels drawn in the most recent frame; off-screen or hidden ones are not looked at.
    // Labels of one kind (the same label of sibling cards of one size, or the same label
    // again with other content) are remembered from run to run: one shown at another size
    // than before is a finding, since a reader sees cards of a kind side by side or page
    // after page.
    static std::vector<LabelFinding> Run();
    // Forgets the sizes seen (another language, another test).
    static void Forget();
    // How far (reference px) the text's ink keeps from the art's left and right edges (the
    // thick outline and a little air) and from its top and bottom (the outline).
    static constexpr float kOutline = 10.0f;
    static constexpr float kOutlineVertical = 6.0f;
    // Art that knows its face (Image::frame): the text keeps this much air inside it.
    static constexpr float kAir = 2.0f;
};

}  // namespace engine
