/*
 * Converts between UTF-8 and code points and answers the character questions that text layout
 * asks. Decoding and encoding both put U+FFFD in place of values that are not valid code points,
 * so bad input cannot spread further. The class tests are stateless: some compare fixed Thai and
 * Lao code points, the others read ICU properties. IsNeutral and ScriptTag share ScriptOf and
 * agree on which characters have no script of their own.
 */
#include "engine/ui/text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>

namespace engine::unicode {

// The lead byte gives the number of continuation bytes and the first payload bits, and each
// continuation adds six more. E0 B8 81 starts at 0, becomes 0x38, then 0xE01.
std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    // A character takes at least one byte, so this reservation is always enough.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, is replaced on its own and
            // decoding goes on with the next byte.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (p[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
        }
        // The minimum rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80, and
        // becomes one replacement. In E0 B8 41 the third byte is not a continuation, so j stops
        // there and 'A' is still decoded.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Resynchronise at the first byte that is not a continuation of this sequence.
            i = ok ? j : std::max(j, i + 1);
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

// Surrogates and values above 0x10FFFF are replaced first, so the branches below write well-formed
// UTF-8. 0xE01 takes the three-byte branch and gives E0 B8 81.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

// The second range holds the Lao vowels that behave the same way.
bool IsThaiLeadingVowel(char32_t cp) { return (cp >= 0x0E40 && cp <= 0x0E44) || (cp >= 0x0EC0 && cp <= 0x0EC4); }
// The 0x0E cases up to 0x0E46 are Thai; those from 0x0EAF on are their Lao counterparts, 0x80
// higher.
bool IsThaiTrailing(char32_t cp) {
    switch (cp) {
        case 0x0E2F:
        case 0x0E30:
        case 0x0E32:
        case 0x0E33:
        case 0x0E45:
        case 0x0E46:
        case 0x0EAF:
        case 0x0EB0:
        case 0x0EB2:
        case 0x0EB3:
        case 0x0EC6: return true;
        default: return false;
    }
}

bool IsDefaultIgnorable(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// The break-after class also holds characters that are not spaces, such as the soft hyphen, hence
// the whitespace test: an em space passes and a soft hyphen does not. Tab would pass both tests,
// so it is excluded by name. NBSP is in neither class.
bool IsBreakingSpace(char32_t cp) {
    const auto lb = static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_LINE_BREAK));
    return cp != '\t' && (lb == U_LB_SPACE || (lb == U_LB_BREAK_AFTER && u_isUWhiteSpace(static_cast<UChar32>(cp))));
}

// Quotation marks share one line-break class, so the general category decides: U+201C is initial
// punctuation and counts, while U+201D and the plain ASCII quote do not.
bool IsOpening(char32_t cp) {
    const auto c = static_cast<UChar32>(cp);
    const auto lb = static_cast<ULineBreak>(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
    return lb == U_LB_OPEN_PUNCTUATION || (lb == U_LB_QUOTATION && u_charType(c) == U_INITIAL_PUNCTUATION);
}

namespace {
// An ICU failure is reported as an unknown script, which the callers below treat as neutral.
UScriptCode ScriptOf(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
    return U_FAILURE(status) ? USCRIPT_UNKNOWN : script;
}
}  // namespace

bool IsNeutral(char32_t cp) {
    const UScriptCode script = ScriptOf(cp);
    return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN;
}

const char* ScriptTag(char32_t cp) {
    const UScriptCode script = ScriptOf(cp);
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN) return nullptr;
    // The string belongs to ICU, so callers keep the pointer without freeing it.
    return uscript_getShortName(script);
}

}  // namespace engine::unicode
