#include <gtest/gtest.h>

#include "game/text/Placeholder.h"

#include <regex>

#include "game/ShippedTexts.h"

using game::Placeholder::Put;

TEST(Placeholder, KoreanParticlesFollowTheNamesLastSyllable) {
    const struct {
        const char* pattern;
        const char* name;
        const char* expected;
    } cases[] = {
        {"{name}을(를) 바꿀까요?", "그네", "그네를 바꿀까요?"},
        {"{name}을(를) 바꿀까요?", "시계탑", "시계탑을 바꿀까요?"},
        {"{name}를(을) 지어요", "등대", "등대를 지어요"},
        {"{name}이(가) 왔어요", "복슬이", "복슬이가 왔어요"},
        {"{name}이(가) 왔어요", "풍선 가게", "풍선 가게가 왔어요"},
        {"{name}이(가) 생겼어요", "돌 아치", "돌 아치가 생겼어요"},
        {"{name}이(가) 생겼어요", "꽃밭", "꽃밭이 생겼어요"},
        {"{name}은(는) 멋져요", "저택", "저택은 멋져요"},
        {"{name}은(는) 멋져요", "시소", "시소는 멋져요"},
        {"{name}과(와) 함께", "온천", "온천과 함께"},
        {"{name}과(와) 함께", "해먹", "해먹과 함께"},
        {"{name}와(과) 함께", "이글루", "이글루와 함께"},
        // 으로 after a final consonant but ㄹ, which takes 로 as a vowel does.
        {"{name}(으)로 가요", "찻집", "찻집으로 가요"},
        {"{name}(으)로 가요", "미끄럼틀", "미끄럼틀로 가요"},
        {"{name}(으)로 가요", "하늘", "하늘로 가요"},
        {"{name}(으)로 가요", "등불 찻집", "등불 찻집으로 가요"},
        // Digits read in Korean: 10 십, 2 이, 7 칠.
        {"{name}을(를) 모았어요", "하트 10", "하트 10을 모았어요"},
        {"{name}을(를) 모았어요", "하트 2", "하트 2를 모았어요"},
        {"{name}(으)로 올랐어요", "레벨 7", "레벨 7로 올랐어요"},
        {"{name}(으)로 올랐어요", "레벨 3", "레벨 3으로 올랐어요"},
        // A closing bracket or quote is read past.
        {"{name}을(를) 지어요", "그네(새것)", "그네(새것)을 지어요"},
        {"{name}을(를) 지어요", "「등대」", "「등대」를 지어요"},
        // An ending Korean cannot read keeps both forms; a pattern without a pair is left alone.
        {"{name}을(를) 지어요", "Tiny Isles", "Tiny Isles을(를) 지어요"},
        {"{name} 바꿀까요?", "그네", "그네 바꿀까요?"},
        {"Replace {name}?", "Swing", "Replace Swing?"},
        // Every place the key appears, each with its own particle.
        {"{name}을(를) 허물고 {name}이(가)", "그네", "그네를 허물고 그네가"},
        {"{other}을(를)", "그네", "{other}을(를)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Put(c.pattern, "name", c.name), c.expected) << c.pattern << " / " << c.name;
}

TEST(Placeholder, ShippedKoreanTextsWriteBothFormsOfAParticleAfterANamePlaceholder) {
    // A particle written in one form after a placeholder reads wrong for half the names.
    const std::regex single(R"(\{[a-z]+\}(을|를|이|가|은|는|과|와|으로|로)(?![(]))");
    const auto texts = testing_texts::ShippedTexts("KOR");
    ASSERT_GT(texts.size(), 100u);
    size_t pairs = 0;
    for (const auto& t : texts) {
        EXPECT_FALSE(std::regex_search(t.text, single)) << t.where << ": " << t.text;
        if (t.text.find("}을(를)") != std::string::npos) ++pairs;
    }
    EXPECT_GT(pairs, 0u) << "the build card's titles name a structure before a particle";
}
