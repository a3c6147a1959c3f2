/*
 * Exercises the reflection layer from two sides: records turned into JSON and back, and component
 * operations called by name. Record and Inner list their members in Describe, and Codec uses that
 * list to write keys and to read them again, collecting problems in a ReadContext instead of
 * stopping at the first. Parsing limits for hostile or huge texts are tested separately. Action
 * lists join both sides: they are read as JSON, have their object references resolved, and then
 * invoke operations.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "engine/core/BoundedJson.h"

#include "engine/core/ActionList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Codecs.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;

namespace {

enum class Isle { Green = 0, Pirate = 1, Beach = 2 };

struct Inner {
    int a = 1;
    std::string s = "x";
    static void Describe(RecordBuilder<Inner>& r) {
        r.Field("a", &Inner::a);
        r.Field("s", &Inner::s);
    }
};

// Holds one member of each kind the codec is tested with: numbers, flag, text, enum, nested
// record, list and fixed array. The defaults matter, because tests expect them to survive a failed
// or absent value.
struct Record {
    int count = 0;
    float f = 0;
    double d = 0;
    bool flag = false;
    std::string name;
    Isle isle = Isle::Green;
    Inner inner;
    std::vector<Inner> list;
    std::array<int, 2> pair{0, 0};
    // The first test expects the keys in this order, so moving a call here means changing its
    // expected text too.
    static void Describe(RecordBuilder<Record>& r) {
        r.Field("count", &Record::count);
        r.Field("f", &Record::f);
        r.Field("d", &Record::d);
        r.Field("flag", &Record::flag);
        r.Field("name", &Record::name);
        r.Field("isle", &Record::isle);
        r.Field("inner", &Record::inner);
        r.Field("list", &Record::list);
        r.Field("pair", &Record::pair);
    }
};

Json Write(const Record& r) {
    WriteContext w;
    return Codec<Record>::Write(r, w);
}

}  // namespace

// Pairs names with numbers, so reading accepts either "Pirate" or 1; writing gives the number, as
// in "isle":2.
TINY_ENUM(Isle, {"Green", 0}, {"Pirate", 1}, {"Beach", 2});

TEST(Registry, RecordsWriteMembersInDeclarationOrderAndReadBack) {
    Record r;
    r.count = 7;
    r.f = 0.1f;
    r.d = 46379.123456789;
    r.flag = true;
    r.name = "Greenland";
    r.isle = Isle::Beach;
    r.list = {Inner{2, "y"}};
    r.pair = {3, 4};
    std::string text = Write(r).dump();
    // The float appears as 0.1, not as the 0.10000000149 that widening it to a double would print.
    EXPECT_EQ(text, R"({"count":7,"f":0.1,"d":46379.123456789,"flag":true,"name":"Greenland","isle":2,)"
                    R"("inner":{"a":1,"s":"x"},"list":[{"a":2,"s":"y"}],"pair":[3,4]})");
    Record back;
    ReadContext ctx;
    ASSERT_TRUE(Codec<Record>::Read(Json::parse(text), back, ctx));
    // Exact equality is intended for both f and d: the text has to carry enough digits to restore
    // the same bits.
    EXPECT_EQ(back.f, r.f);
    EXPECT_EQ(back.d, r.d);
    EXPECT_EQ(back.isle, Isle::Beach);
    EXPECT_EQ(back.list.size(), 1u);
    EXPECT_EQ(back.list[0].s, "y");
}

TEST(Registry, FloatsWrittenByAnyWriterReadBackTheSame) {
    for (float v : {0.1f, 1.0f / 3.0f, 16777217.0f, -2.5e-8f, 3.4e38f}) {
        Record r;
        r.f = v;
        Record back;
        ReadContext ctx;
        ASSERT_TRUE(Codec<Record>::Read(Json::parse(Write(r).dump()), back, ctx));
        EXPECT_EQ(back.f, v);
    }
    // Another writer's style: 1.0 for an int, names for enums, integers for floats.
    Record other;
    ReadContext ctx;
    // Members absent from the text do not count as errors: Read still returns true with just three
    // of the nine given.
    ASSERT_TRUE(Codec<Record>::Read(Json::parse(R"({"count": 3.0, "f": 2, "isle": "Pirate"})"), other, ctx));
    EXPECT_EQ(other.count, 3);
    EXPECT_EQ(other.f, 2.0f);
    EXPECT_EQ(other.isle, Isle::Pirate);
}

TEST(Registry, WrongTypesAreReportedAndLeaveTheDefaultWhileTheRestLoads) {
    // Messages start with the path to the bad value, built from keys and list positions: /list/0/a
    // is member a of the first list element.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"count": "seven"})", "/count: expected an integer, found a string"},
        {R"({"count": [7]})", "/count: expected an integer, found a list"},
        {R"({"flag": 1})", "/flag: expected true or false"},
        {R"({"isle": "Atlantis"})", "/isle: \"Atlantis\" is not a value of Isle"},
        {R"({"isle": 9})", "/isle: 9 is not a value of Isle"},
        {R"({"list": {"a": 1}})", "/list: expected a list"},
        {R"({"list": [{"a": "no"}]})", "/list/0/a: expected an integer"},
        {R"({"pair": [1]})", "/pair: expected a list of 2"},
    };
    for (const Case& c : cases) {
        Record r;
        r.name = "kept";
        ReadContext ctx("save");
        Json j = Json::parse(c.json);
        // A good member is added next to the bad one, to show that an error does not end the
        // reading of the record.
        j["name"] = "loaded";
        EXPECT_FALSE(Codec<Record>::Read(j, r, ctx)) << c.json;
        // Exactly one error is expected, so a bad inner value must not be reported again by the
        // list or record around it.
        ASSERT_EQ(ctx.Errors().size(), 1u) << c.json;
        EXPECT_NE(ctx.Errors()[0].find(c.message), std::string::npos) << ctx.Errors()[0];
        EXPECT_EQ(r.name, "loaded") << "the other members still load";
        EXPECT_EQ(r.count, 0);
    }
    Record r;
    ReadContext ctx;
    EXPECT_TRUE(Codec<Record>::Read(Json::parse(R"({"unknown": 1, "count": 2})"), r, ctx)) << "unknown members are ignored";
    EXPECT_EQ(r.count, 2);
}

TEST(Registry, NumbersThatDoNotFitAreReadAsTheNearestValueAndReported) {
    // Out of range numbers stop at the field's limit: 3000000000 is above INT_MAX and reads as
    // 2147483647. Fractions go to the nearest whole number, with 2.5 going to 3 and -2.4 to -2.
    // Digits in quotes are converted, unlike the word "seven" in the test above, which leaves the
    // default.
    struct Case {
        const char* json;
        int count;
        float f;
        const char* message;
    } cases[] = {
        {R"({"count": "7"})", 7, 0, "/count: number \"7\" is written as text; read as 7"},
        {R"({"count": 3000000000})", INT_MAX, 0, "/count: number 3000000000 does not fit an integer field; read as 2147483647"},
        {R"({"count": -3000000000})", INT_MIN, 0, "does not fit an integer field; read as -2147483648"},
        {R"({"count": 1e300})", INT_MAX, 0, "does not fit an integer field"},
        {R"({"count": 2.5})", 3, 0, "/count: number 2.5 is not a whole number; read as 3"},
        {R"({"count": -2.4})", -2, 0, "is not a whole number; read as -2"},
        {R"({"f": 1e300})", 0, FLT_MAX, "/f: number 1e+300 does not fit a float field"},
        {R"({"f": -1e300})", 0, -FLT_MAX, "does not fit a float field"},
        {R"({"f": "0.5"})", 0, 0.5f, "is written as text"},
    };
    for (const Case& c : cases) {
        Record r;
        ReadContext ctx("save");
        Codec<Record>::Read(Json::parse(c.json), r, ctx);
        ASSERT_EQ(ctx.Errors().size(), 1u) << c.json;
        EXPECT_NE(ctx.Errors()[0].find(c.message), std::string::npos) << ctx.Errors()[0];
        // Both members are compared in each case, so the one not named in the text must still hold
        // its default of 0.
        EXPECT_EQ(r.count, c.count) << c.json;
        EXPECT_EQ(r.f, c.f) << c.json;
    }
    Record r;
    ReadContext ctx;
    Codec<Record>::Read(Json::parse(R"({"count": 3.0})"), r, ctx);
    // Unlike 2.5, the value 3.0 loses nothing when stored as an int, so no error is recorded.
    EXPECT_TRUE(ctx.Ok()) << "a whole number written with a point is exact";
    EXPECT_EQ(r.count, 3);
}

TEST(Registry, BoundedParsingRefusesDeepOrLargeTextsAndReadsHugeNumbers) {
    Json j;
    // The depth limit has to stop this text before the parser nests 100,000 levels, which could
    // exhaust the stack of a recursive one.
    EXPECT_FALSE(ParseBoundedJson(std::string(100'000, '[') + std::string(100'000, ']'), {}, j).ok);
    // The limits are a size in bytes and a nesting depth: three brackets exceed a depth of 2,
    // while the two in the next check just fit.
    EXPECT_FALSE(ParseBoundedJson("[[[1]]]", {1024, 2}, j).ok);
    EXPECT_TRUE(ParseBoundedJson("[[1]]", {1024, 2}, j).ok);
    EXPECT_TRUE(ParseBoundedJson(R"({"a": "[[[[[[", "b": [1]})", {1024, 2}, j).ok) << "brackets in strings do not nest";
    // 2000 spaces and one digit make 2001 bytes, over the limit of 1024, even though the value
    // itself is tiny.
    EXPECT_FALSE(ParseBoundedJson(std::string(2000, ' ') + "1", {1024, 8}, j).ok);
    const BoundedParse huge = ParseBoundedJson(R"({"a": 1e400, "b": [-1E+999, 2e-400], "c": "1e400"})", {}, j);
    ASSERT_TRUE(huge.ok);
    // 1e400 and -1E+999 lie beyond a double and are replaced by its largest value with the sign
    // kept. Neither 2e-400, which becomes zero, nor the quoted "1e400" is counted.
    EXPECT_EQ(huge.hugeNumbers, 2u);
    EXPECT_EQ(j["a"].get<double>(), DBL_MAX);
    EXPECT_EQ(j["b"][0].get<double>(), -DBL_MAX);
    EXPECT_EQ(j["b"][1].get<double>(), 0.0) << "a number too small reads as zero, as before";
    EXPECT_EQ(j["c"], "1e400");
    EXPECT_FALSE(ParseBoundedJson("{\"a\": 1", {}, j).ok);
}

TEST_F(EngineTest, OperationsAndActionListsAreCalledByName) {
    LoadSceneText("S", R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "Probe", "label": "a"}]},
      {"name": "Button", "components": [{"type": "Probe", "label": "b"}]}]})");
    Probe* a = Get<Probe>("A");
    EXPECT_TRUE(CallOperation(*a, "Bump", {}));
    EXPECT_TRUE(CallOperation(*a, "Add", 4));
    EXPECT_TRUE(CallOperation(*a, "Rename", std::string("renamed")));
    // Bump adds 1 and Add adds 4 to a counter that starts at 0.
    EXPECT_EQ(a->counter, 5);
    EXPECT_EQ(a->label, "renamed");

    LogCapture log;
    EXPECT_FALSE(CallOperation(*a, "Add", std::string("four")));
    EXPECT_FALSE(CallOperation(*a, "Fly", {}));
    // A wrong argument type or an unknown name is logged and makes the call return false; the
    // counter stays at 5.
    EXPECT_TRUE(log.Contains("Probe.Add takes int, not string"));
    EXPECT_TRUE(log.Contains("Probe has no operation Fly"));
    EXPECT_EQ(a->counter, 5);

    ActionList list;
    ReadContext ctx("button");
    // An operation may be given with its class, as in "Probe.Add", or alone, as in "Bump";
    // SetActive acts on the object itself.
    ASSERT_TRUE(Codec<ActionList>::Read(Json::parse(R"([
        {"target": {"ref": 1}, "call": "Probe.Add", "arg": 10},
        {"target": {"ref": 1}, "call": "Bump"},
        {"target": {"ref": 1}, "call": "SetActive", "arg": false}])"), list, ctx));
    // The ref numbers in the list mean nothing until the object is registered under its id and the
    // fixups are resolved, so both steps must come before Invoke.
    ctx.RegisterId(1, Find("A"));
    ctx.ResolveFixups();
    ASSERT_TRUE(ctx.Ok()) << ctx.Errors()[0];
    list.Invoke();
    // The counter goes from 5 to 15 with Add 10 and to 16 with Bump.
    EXPECT_EQ(a->counter, 16);
    EXPECT_FALSE(Find("A")->ActiveSelf());
    ActionList().Invoke();  // empty does nothing

    ReadContext bad("button");
    // An unknown operation is found while reading, before anything is invoked and even though the
    // target is null.
    Codec<ActionList>::Read(Json::parse(R"([{"target": null, "call": "Probe.Fly"}])"), list, bad);
    EXPECT_NE(bad.Errors().at(0).find("Probe has no operation Fly"), std::string::npos);
}
