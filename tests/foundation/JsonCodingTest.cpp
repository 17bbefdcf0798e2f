#include "foundation/JsonCoding.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace foundation::json {
namespace {

enum class Shade { plain, bright };

}  // namespace

template <>
struct EnumNames<Shade> {
    static constexpr std::array cases{std::pair{Shade::plain, "plain"}, std::pair{Shade::bright, "bright"}};
};

namespace {

struct Sample {
    std::string zName;
    Date taken;
    std::string path;
    double whole = 0;
    double fraction = 0;
    Data blob;
    std::optional<Shade> shade;

    bool operator==(const Sample&) const = default;

    void encode(ObjectWriter& out) const {
        out.set("zName", zName).set("taken", taken).set("path", path).set("whole", whole);
        out.set("fraction", fraction).set("blob", blob).setIfPresent("shade", shade);
    }
    static std::expected<Sample, DecodeError> decode(const ObjectReader& in) {
        Sample s;
        s.zName = in.required<std::string>("zName");
        s.taken = in.required<Date>("taken");
        s.path = in.required<std::string>("path");
        s.whole = in.required<double>("whole");
        s.fraction = in.required<double>("fraction");
        s.blob = in.required<Data>("blob");
        s.shade = in.optional<Shade>("shade");
        return in.finish(s);
    }
};

// 2025-03-05T13:07:09Z, plus 0.25 s that the session coding drops.
const Date kTaken = Date::fromUnixSeconds(1741180029.25);

Sample sample() {
    return Sample{"Trip", kTaken, "/tmp/a b", 12.0, 0.1, Data{"\x89PNG"}, std::nullopt};
}

TEST(JsonCoding, SessionCodingSortsKeysAndWritesIsoDates) {
    EXPECT_EQ(encode(sample(), Coding::Session).value(),
              R"({"blob":"iVBORw==","fraction":0.1,"path":"\/tmp\/a b","taken":"2025-03-05T13:07:09Z",)"
              R"("whole":12,"zName":"Trip"})");
}

TEST(JsonCoding, HistoryCodingKeepsDeclarationOrderAndWritesReferenceSeconds) {
    EXPECT_EQ(encode(sample(), Coding::History).value(),
              R"({"zName":"Trip","taken":762872829.25,"path":"\/tmp\/a b","whole":12,"fraction":0.1,)"
              R"("blob":"iVBORw=="})");
}

TEST(JsonCoding, RoundTrips) {
    const Sample original = sample();
    const auto history = decode<Sample>(encode(original, Coding::History).value(), Coding::History);
    ASSERT_TRUE(history.has_value()) << history.error().description;
    EXPECT_EQ(*history, original);

    // Whole seconds only: the fraction is gone after a session round trip.
    const auto session = decode<Sample>(encode(original, Coding::Session).value(), Coding::Session);
    ASSERT_TRUE(session.has_value()) << session.error().description;
    EXPECT_EQ(session->taken, Date::fromUnixSeconds(1741180029));
    EXPECT_NE(*session, original);
}

TEST(JsonCoding, NonFiniteNumberFailsTheEncode) {
    Sample s = sample();
    s.fraction = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encode(s, Coding::Session).has_value());
    s.fraction = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encode(s, Coding::History).has_value());
}

TEST(JsonCoding, ShortestRoundTripNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},          {-0.0, "-0"},     {1, "1"},           {0.1, "0.1"},
        {1.5e-3, "0.0015"}, {1e-4, "0.0001"}, {1e-5, "1e-05"},    {123456.789, "123456.789"},
        {9007199254740992.0, "9007199254740992"}, {1e16, "1e+16"}, {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatDouble(c.value), c.text);
        EXPECT_EQ(std::stod(formatDouble(c.value)), c.value);
    }
}

TEST(JsonCoding, EscapesLikeTheStoredFiles) {
    const Value text = std::string("a\"b\\c\n\t\x01/é");
    EXPECT_EQ(serialize(text, Coding::History).value(), "\"a\\\"b\\\\c\\n\\t\\u0001\\/é\"");
}

TEST(JsonCoding, DecodeFailures) {
    struct Case {
        const char* name;
        const char* json;
        Coding coding;
    };
    const Case cases[] = {
        {"missing key", R"({"zName":"a","taken":1,"path":"p","whole":1,"fraction":1})", Coding::History},
        {"null required key", R"({"zName":null,"taken":1,"path":"p","whole":1,"fraction":1,"blob":""})", Coding::History},
        {"string for number", R"({"zName":"a","taken":1,"path":"p","whole":"1","fraction":1,"blob":""})", Coding::History},
        {"number date in session", R"({"zName":"a","taken":1,"path":"p","whole":1,"fraction":1,"blob":""})", Coding::Session},
        {"fractional ISO date", R"({"zName":"a","taken":"2025-03-05T13:07:09.5Z","path":"p","whole":1,"fraction":1,"blob":""})", Coding::Session},
        {"bad base64", R"({"zName":"a","taken":1,"path":"p","whole":1,"fraction":1,"blob":"a$=="})", Coding::History},
        {"not an object", R"([1])", Coding::History},
        {"not json", R"({"zName":)", Coding::History},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode<Sample>(c.json, c.coding).has_value());
    }
}

TEST(JsonCoding, OptionalAndDefaultedReadsNeverFail) {
    const Value object = parse(R"({"shade":null,"other":"bright","odd":"gif","count":3.0,"half":3.5,"big":4294967296})").value();
    const ObjectReader in = ObjectReader::open(object, Coding::Session).value();
    EXPECT_EQ(in.optional<Shade>("shade"), std::nullopt);
    EXPECT_EQ(in.value<Shade>("odd", Shade::plain), Shade::plain);
    EXPECT_EQ(in.value<Shade>("missing", Shade::bright), Shade::bright);
    EXPECT_EQ(in.value<Shade>("other", Shade::plain), Shade::bright);
    EXPECT_EQ(in.required<std::int64_t>("count"), 3);
    EXPECT_EQ(in.optional<std::uint32_t>("big"), std::nullopt);
    EXPECT_EQ(in.value<std::int64_t>("half", 1), 1);
    EXPECT_FALSE(in.failed());

    const ObjectReader second = ObjectReader::open(object, Coding::Session).value();
    (void)second.required<std::int64_t>("half");
    EXPECT_TRUE(second.failed());
}

struct Entry {
    std::optional<Shade> shade;
    std::string name;
    void encode(ObjectWriter& out) const { out.setIfPresent("shade", shade).set("name", name); }
    static std::expected<Entry, DecodeError> decode(const ObjectReader& in) {
        Entry entry;
        entry.shade = in.optional<Shade>("shade");
        entry.name = in.required<std::string>("name");
        return in.finish(entry);
    }
};

struct Album {
    std::vector<Entry> entries;
    std::optional<std::vector<double>> point;
    std::int64_t count = 0;
    void encode(ObjectWriter& out) const { out.set("entries", entries).setIfPresent("point", point).set("count", count); }
    static std::expected<Album, DecodeError> decode(const ObjectReader& in) {
        Album album;
        album.entries = in.required<std::vector<Entry>>("entries");
        album.point = in.optional<std::vector<double>>("point");
        album.count = in.value<std::int64_t>("count", 7);
        return in.finish(album);
    }
};

// A value that can't be read costs itself only, and is named where it was: an optional or
// defaulted field takes its default, a record that then can't be read leaves its list (what was
// noted inside it goes with it), and a list of numbers with a stray element goes whole. A
// required field that can't be read still fails its record, and a failed read names nothing.
TEST(JsonCoding, WhatCantBeReadIsLeftOutAndNamed) {
    const std::string text = R"({"entries":[{"shade":"gif","name":"a"},{"shade":"odd","name":3},{"name":"c"}],)"
                             R"("point":[0.5,"x"],"count":"4"})";
    std::vector<DroppedValue> dropped;
    const auto album = decode<Album>(text, Coding::Session, &dropped);
    ASSERT_TRUE(album.has_value()) << album.error().description;
    ASSERT_EQ(album->entries.size(), 2u);
    EXPECT_EQ(album->entries[0].name, "a");
    EXPECT_EQ(album->entries[0].shade, std::nullopt);
    EXPECT_EQ(album->entries[1].name, "c");
    EXPECT_EQ(album->point, std::nullopt);
    EXPECT_EQ(album->count, 7);
    EXPECT_EQ(dropped, (std::vector<DroppedValue>{
                           {"entries[0].shade", "Cannot initialize a value at “entries[0].shade” from invalid text “gif”."},
                           {"entries[1]", "Expected a string at “entries[1].name”."},
                           {"point", "Expected a number at “point[1]”."},
                           {"count", "Expected a whole number at “count”."},
                       }));
    EXPECT_EQ(decode<Album>(text, Coding::Session).value().entries.size(), 2u);  // the same without a list

    dropped.clear();
    EXPECT_FALSE(decode<Album>(R"({"entries":{},"count":"4"})", Coding::Session, &dropped).has_value());
    EXPECT_TRUE(dropped.empty());
}

TEST(JsonCoding, IsoDates) {
    EXPECT_EQ(Date::fromIso8601("2025-03-05T14:07:09+01:00"), Date::fromUnixSeconds(1741180029));
    EXPECT_EQ(Date::fromIso8601("2024-02-29T00:00:00Z"), Date::fromUnixSeconds(1709164800));
    for (const char* bad : {"2025-02-29T00:00:00Z", "2025-03-05 13:07:09Z", "2025-03-05T13:07:09",
                            "2025-03-05T13:07:09+0100", "2025-13-01T00:00:00Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Date::fromIso8601(bad), std::nullopt);
    }
    EXPECT_EQ(Date::fromUnixSeconds(-0.5).iso8601(), "1969-12-31T23:59:59Z");
}

TEST(Base64, StrictDecoding) {
    for (const char* text : {"", "f", "fo", "foo", "foob", "\xff\x00\x10"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64Decode(base64Encode(text)), std::string(text));
    }
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    for (const char* bad : {"Zm8", "Zm=8", "Z===", "Zm8=Zm8=", "Zm 8=", "Zm8\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(base64Decode(bad), std::nullopt);
    }
}

}  // namespace
}  // namespace foundation::json
