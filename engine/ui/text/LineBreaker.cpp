/*
 * Turns ICU's break iterators into one level or flag per UTF-32 character. LineBreaks resolves the
 * language to a locale, converts the text to UTF-16 with a map back to character indices, lets the
 * iterators mark levels, then lowers some of them for Japanese, Korean and Thai. ClusterStarts
 * takes the same path with the character iterator. Both share a cache of iterators, where a
 * missing one is stored as null; they then fall back to simple rules instead of failing.
 */
#include "engine/ui/text/LineBreaker.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cctype>
#include <map>
#include <memory>

#include "engine/runtime/Log.h"
#include "engine/ui/text/JapaneseBreaks.h"
#include "engine/ui/text/Unicode.h"

namespace engine {
namespace {

enum class Kind { Line, Character };

// Making an iterator loads rules and dictionaries, so each one is made once and reused.
// Like the rest of the text code this runs on the main thread only.
std::map<std::string, std::unique_ptr<icu::BreakIterator>>& Iterators() {
    static std::map<std::string, std::unique_ptr<icu::BreakIterator>> cache;
    return cache;
}

// The cache owns the result, so the pointer is good until ForgetIterators. The locale name in the
// key carries its keywords, which gives the strict and the phrase variant of Japanese separate
// entries. A failed creation is stored as null too and is not tried again before the cache is
// cleared.
icu::BreakIterator* Iterator(Kind kind, const icu::Locale& locale) {
    auto& cache = Iterators();
    // Lives outside the cache, so clearing the iterators does not allow a second error message.
    static bool failureLogged = false;
    const std::string key = std::string(kind == Kind::Line ? "line:" : "char:") + locale.getName();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(kind == Kind::Line ? icu::BreakIterator::createLineInstance(locale, status)
                                                                : icu::BreakIterator::createCharacterInstance(locale, status));
    if (U_FAILURE(status)) made.reset();
    if (!made && !failureLogged) {
        failureLogged = true;
        Log::Error("Text: ICU has no break rules for '{}' ({}); lines break at spaces only", locale.getName(),
                   u_errorName(status));
    }
    return cache.emplace(key, std::move(made)).first->second.get();
}

struct Utf16 {
    icu::UnicodeString text;
    std::vector<int32_t> toChar;  // UTF-16 offset -> character index, -1 inside a pair
};

// Builds the text ICU reads and the way back from its offsets. For "a😀b" the emoji takes two
// UTF-16 units, so toChar is {0, 1, -1, 2, 3}, the last entry being the end of the text.
Utf16 ToUtf16(std::u32string_view text) {
    Utf16 out;
    out.toChar.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t before = out.text.length();
        char32_t cp = text[i];
        // ICU appends nothing for a value above 0x10FFFF, which would shift the later entries of
        // toChar against the text, and two lone surrogates in a row could join into one character.
        // Replacing them keeps one character in, one character out.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = unicode::kReplacement;
        out.text.append(static_cast<UChar32>(cp));
        out.toChar.push_back(static_cast<int32_t>(i));
        for (int32_t k = before + 1; k < out.text.length(); ++k) out.toChar.push_back(-1);
    }
    out.toChar.push_back(static_cast<int32_t>(text.size()));
    return out;
}

// Character indices where ICU's iterator finds a boundary (0 and the end excluded).
template <typename Visit>
bool Boundaries(icu::BreakIterator* it, const Utf16& text, Visit visit) {
    // A missing iterator is the one case that returns false; a text without inner boundaries still
    // returns true.
    if (!it) return false;
    it->setText(text.text);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
        if (b <= 0 || b >= text.text.length()) continue;
        const int32_t at = text.toChar[static_cast<size_t>(b)];
        // Drops the -1 of an offset inside a surrogate pair, which would otherwise become a huge
        // index.
        if (at > 0) visit(static_cast<size_t>(at));
    }
    // The iterator keeps an alias of the text; leave it on something that stays alive.
    it->setText(icu::UnicodeString());
    return true;
}

// Cuts at the first separator and lower-cases, so "zh-Hant" gives "zh" and "TH" gives "th", which
// the comparisons in LineBreaks rely on.
std::string LanguagePart(std::string_view locale) {
    std::string out;
    for (char c : locale) {
        if (c == '-' || c == '_') break;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool IsHangul(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(cp), &status) == USCRIPT_HANGUL;
}

bool IsThai(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(cp), &status) == USCRIPT_THAI;
}

bool IsLetterOrDigit(char32_t cp) { return u_isalnum(static_cast<UChar32>(cp)) || u_hasBinaryProperty(cp, UCHAR_EXTENDER); }

}  // namespace

// The hints are compared without regard to case and must match whole: "zh" becomes "zh-Hans",
// while "zh-Hant" matches none and passes through. Underscores become hyphens because
// forLanguageTag expects them, so "pt_BR" gives "pt-BR".
std::string LineBreaker::IcuLocale(std::string_view language) {
    std::string upper;
    for (char c : language) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper == "JP") return "ja";
    if (upper == "KO" || upper == "KR" || upper == "KOR") return "ko";
    if (upper == "CN" || upper == "SC" || upper == "ZH" || upper == "CHS") return "zh-Hans";
    if (upper == "TW" || upper == "TC" || upper == "HK" || upper == "CHT") return "zh-Hant";
    std::string tag(language);
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

void LineBreaker::ForgetIterators() { Iterators().clear(); }

// Asking creates and caches the root line iterator. After a false answer, ForgetIterators has to
// run before newly arrived data can change it.
bool LineBreaker::Available() { return Iterator(Kind::Line, icu::Locale::getRoot()) != nullptr; }

std::vector<BreakLevel> LineBreaker::LineBreaks(std::u32string_view text, std::string_view language) {
    std::vector<BreakLevel> breaks(text.size(), BreakLevel::None);
    if (text.empty()) return breaks;
    const std::string tag = IcuLocale(language);
    const std::string lang = LanguagePart(tag);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = tag.empty() ? icu::Locale::getRoot() : icu::Locale::forLanguageTag(tag, status);
    // A malformed tag gets the root rules rather than an error.
    if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::getRoot();

    const Utf16 utf16 = ToUtf16(text);
    // Raises a level but never lowers it, so passes can run over the same text and the strongest
    // mark wins.
    auto mark = [&](BreakLevel level) {
        return [&breaks, level](size_t at) {
            if (breaks[at] < level) breaks[at] = level;
        };
    };
    bool ok = true;
    if (lang == "ja") {
        // Small kana and the long vowel mark never start a line, in phrases or not.
        icu::Locale strict = locale;
        // Two passes give Japanese its two levels: the strict rules mark their boundaries
        // Fallback, then the phrase rules raise theirs to Preferred. What the phrase pass leaves
        // out remains usable for a phrase wider than the line.
        status = U_ZERO_ERROR;
        strict.setKeywordValue("lb", "strict", status);
        icu::Locale phrase = strict;
        phrase.setKeywordValue("lw", "phrase", status);
        ok = Boundaries(Iterator(Kind::Line, strict), utf16, mark(BreakLevel::Fallback)) &&
             Boundaries(Iterator(Kind::Line, phrase), utf16, mark(BreakLevel::Preferred));
        if (ok) JapaneseBreaks::KeepWordsWhole(text, breaks);
    } else {
        ok = Boundaries(Iterator(Kind::Line, locale), utf16, mark(BreakLevel::Preferred));
        if (ok && lang == "ko") {
            // Keep-all: Korean words are not split between their syllables.
            for (size_t i = 1; i < text.size(); ++i) {
                // In "안녕 세상" a break between 안 and 녕 has letters on both sides and is lowered; the
                // one before 세 follows a space and stays Preferred. One Hangul side is enough, so
                // a digit and its counter, as in 3월, stay together too.
                const char32_t a = text[i - 1], b = text[i];
                if (breaks[i] == BreakLevel::Preferred && (IsHangul(a) || IsHangul(b)) && IsLetterOrDigit(a) &&
                    IsLetterOrDigit(b))
                    breaks[i] = BreakLevel::Fallback;
            }
        }
        // A break right after a zero-width space keeps its level, because that character is not of
        // Thai script.
        if (ok && lang == "th" && text.find(U'\u200B') != std::u32string_view::npos) {
            // A text that marks its words with zero-width spaces keeps them whole: the
            // dictionary would cut compounds (ความ|สุข) a reader sees as one word.
            for (size_t i = 1; i < text.size(); ++i)
                if (breaks[i] == BreakLevel::Preferred && IsThai(text[i - 1]) && IsThai(text[i]))
                    breaks[i] = BreakLevel::Fallback;
        }
    }
    if (!ok) {
        // The Japanese strict pass may have left marks before the phrase pass failed, so the
        // levels are cleared before the space rule runs. In "a  b" just index 3 becomes Preferred:
        // the line starts at the first character after the run of spaces.
        std::fill(breaks.begin(), breaks.end(), BreakLevel::None);
        for (size_t i = 1; i < text.size(); ++i)
            if ((unicode::IsBreakingSpace(text[i - 1]) && !unicode::IsBreakingSpace(text[i])) || text[i - 1] == '\n')
                breaks[i] = BreakLevel::Preferred;
    }
    return breaks;
}

std::vector<bool> LineBreaker::ClusterStarts(std::u32string_view text) {
    std::vector<bool> starts(text.size(), false);
    if (text.empty()) return starts;
    // Boundaries leaves out index 0, so the first start is set by hand. Without an iterator each
    // character counts as its own cluster.
    starts[0] = true;
    const Utf16 utf16 = ToUtf16(text);
    if (!Boundaries(Iterator(Kind::Character, icu::Locale::getRoot()), utf16, [&](size_t at) { starts[at] = true; }))
        std::fill(starts.begin(), starts.end(), true);
    return starts;
}

}  // namespace engine
