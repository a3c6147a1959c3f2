#pragma once
// The Unicode facts the text layout needs besides line breaking: decoding, a few character
// classes and scripts, from ICU's character properties.
#include <string>
#include <string_view>
#include <vector>

namespace engine::unicode {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; each invalid or truncated sequence becomes U+FFFD, so no text is lost.
std::u32string DecodeUtf8(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view text);

// Thai vowels written before the consonant they follow in speech: they bind to the next one.
bool IsThaiLeadingVowel(char32_t cp);
// Thai spacing vowels and signs that never start a line (sara a, sara aa, sara am, ...).
bool IsThaiTrailing(char32_t cp);

// Characters that are not drawn but still mean something to layout (ZWSP, soft hyphen,
// joiners, BOM, variation selectors). Fonts often lack them; they never count as missing.
bool IsDefaultIgnorable(char32_t cp);

// Whitespace after which a line may break (not NBSP and its kin); such spaces hang at a line's end.
bool IsBreakingSpace(char32_t cp);
// Opening brackets and quotes: they belong to the text after them.
bool IsOpening(char32_t cp);

// Spaces, punctuation, digits and symbols (no script of their own): they take the font of
// the text around them so a sentence does not switch fonts at every comma.
bool IsNeutral(char32_t cp);

// ISO 15924 tag for HarfBuzz ("Latn", "Thai", ...), or nullptr for script-neutral characters.
const char* ScriptTag(char32_t cp);

}  // namespace engine::unicode
