#pragma once
// Every localized text the game ships (scenes, templates and catalogues), for tests that
// read them all as a reader of one language would.
#include <string>
#include <vector>

namespace testing_texts {

struct ShippedText {
    std::string where;  // file and the record's identifier
    std::string text;
};

// The texts of one language field ("KOR", "JPN", "EN"...), empty ones left out.
std::vector<ShippedText> ShippedTexts(const std::string& language);

}  // namespace testing_texts
