#include "motion/session/StoredMotion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "foundation/Json.h"
#include "foundation/JsonCoding.h"

namespace motion {

namespace {

using foundation::json::Value;
using foundation::json::enumFromName;
using foundation::json::enumName;

template <typename E>
std::string nameOf(E value) {
    return std::string(enumName(value));
}

Value encodeCard(const MotionCard& card) {
    Value out = Value::object();
    out["isOn"] = card.isOn;
    out["title"] = card.title;
    out["subtitle"] = card.subtitle;
    out["duration"] = card.duration;
    out["look"] = nameOf(card.look);
    out["size"] = nameOf(card.size);
    out["template"] = nameOf(card.template_);
    out["alignsLeft"] = card.alignsLeft;
    return out;
}

// Reads the required keys of one object; the first missing key or wrong type spoils it.
class Reader {
public:
    explicit Reader(const Value& object) : m_object(object), m_ok(object.is_object()) {}

    bool ok() const { return m_ok; }

    const Value* field(std::string_view key, bool (Value::*is)() const noexcept) {
        if (!m_ok) return nullptr;
        const auto found = m_object.find(key);
        if (found == m_object.end() || !((*found).*is)()) {
            m_ok = false;
            return nullptr;
        }
        return &*found;
    }
    double number(std::string_view key) {
        const Value* value = field(key, &Value::is_number);
        return value ? value->get<double>() : 0.0;
    }
    bool boolean(std::string_view key) {
        const Value* value = field(key, &Value::is_boolean);
        return value ? value->get<bool>() : false;
    }
    std::string text(std::string_view key) {
        const Value* value = field(key, &Value::is_string);
        return value ? value->get<std::string>() : std::string();
    }
    // An unknown case name reads as `fallback`.
    template <typename E>
    E choice(std::string_view key, E fallback) {
        return enumFromName<E>(text(key)).value_or(fallback);
    }
    // Absent is fine; present must be text.
    std::optional<std::string> optionalText(std::string_view key) {
        if (!m_ok) return std::nullopt;
        const auto found = m_object.find(key);
        if (found == m_object.end()) return std::nullopt;
        if (!found->is_string()) {
            m_ok = false;
            return std::nullopt;
        }
        return found->get<std::string>();
    }
    std::optional<bool> optionalBoolean(std::string_view key) {
        if (!m_ok) return std::nullopt;
        const auto found = m_object.find(key);
        if (found == m_object.end()) return std::nullopt;
        if (!found->is_boolean()) {
            m_ok = false;
            return std::nullopt;
        }
        return found->get<bool>();
    }

private:
    const Value& m_object;
    bool m_ok;
};

std::optional<MotionCard> decodeCard(const Value* value) {
    if (!value) return std::nullopt;
    Reader in(*value);
    MotionCard card;
    card.isOn = in.boolean("isOn");
    card.title = in.text("title");
    card.subtitle = in.text("subtitle");
    card.duration = kCardDurationRange.held(in.number("duration"));
    card.look = in.choice("look", MotionCardLook::dark);
    card.size = in.choice("size", MotionCardSize::medium);
    card.template_ = in.choice("template", MotionCardTemplate::classic);
    card.alignsLeft = in.boolean("alignsLeft");
    if (!in.ok()) return std::nullopt;
    return card;
}

std::optional<MotionShot> decodeShot(const Value& value) {
    Reader in(value);
    MotionShot shot;  // a new id
    constexpr MotionRange unit{0, 1};
    shot.focus.x = unit.held(in.number("x"));
    shot.focus.y = unit.held(in.number("y"));
    shot.zoom = kShotZoomRange.held(in.number("zoom"));
    shot.angle = in.choice("angle", annotation::TiltPreset::flat);
    shot.hold = kShotHoldRange.held(in.number("hold"));
    shot.title = in.text("title");
    shot.holdsStill = in.optionalBoolean("holdsStill").value_or(false);
    if (!in.ok()) return std::nullopt;
    return shot;
}

}  // namespace

std::expected<std::string, std::string> encodeStoredMotion(const StoredMotion& motion) {
    const MotionPlan& plan = motion.plan;
    Value out = Value::object();
    Value shots = Value::array();
    for (const MotionShot& shot : plan.shots) {
        Value stored = Value::object();
        stored["x"] = shot.focus.x;
        stored["y"] = shot.focus.y;
        stored["zoom"] = shot.zoom;
        stored["angle"] = nameOf(shot.angle);
        stored["hold"] = shot.hold;
        stored["title"] = shot.title;
        stored["holdsStill"] = shot.holdsStill;
        shots.push_back(std::move(stored));
    }
    out["shots"] = std::move(shots);
    out["feel"] = nameOf(plan.feel);
    out["pace"] = nameOf(plan.pace);
    out["drifts"] = plan.drifts;
    out["opening"] = nameOf(plan.opening);
    out["ending"] = nameOf(plan.ending);
    out["shape"] = nameOf(plan.shape);
    out["intro"] = encodeCard(plan.intro);
    out["outro"] = encodeCard(plan.outro);
    if (motion.musicPath) out["musicPath"] = *motion.musicPath;
    if (motion.musicTitle) out["musicTitle"] = *motion.musicTitle;
    out["musicVolume"] = motion.musicVolume;
    out["musicFades"] = motion.musicFades;
    out["musicStart"] = motion.musicStart;
    out["keepsToBeat"] = motion.keepsToBeat;
    auto text = foundation::json::serialize(out, foundation::json::Coding::History);
    if (!text) return std::unexpected(text.error().description);
    return std::move(*text);
}

std::optional<StoredMotion> decodeStoredMotion(std::string_view text) {
    const auto parsed = foundation::json::parse(text);
    if (!parsed) return std::nullopt;
    Reader in(*parsed);
    StoredMotion motion;
    MotionPlan& plan = motion.plan;
    if (const Value* shots = in.field("shots", &Value::is_array)) {
        for (const Value& stored : *shots) {
            auto shot = decodeShot(stored);
            if (!shot) return std::nullopt;
            plan.shots.push_back(std::move(*shot));
        }
    }
    plan.feel = in.text("feel") == "snappy" ? MotionFeel::snappy : MotionFeel::smooth;
    plan.pace = in.choice("pace", MotionPace::normal);
    plan.drifts = in.boolean("drifts");
    plan.opening = in.choice("opening", MotionOpening::rise);
    plan.ending = in.choice("ending", MotionEnding::none);
    plan.shape = in.choice("shape", MotionShape::look);
    const auto intro = decodeCard(in.field("intro", &Value::is_object));
    const auto outro = decodeCard(in.field("outro", &Value::is_object));
    motion.musicPath = in.optionalText("musicPath");
    motion.musicTitle = in.optionalText("musicTitle");
    motion.musicVolume = in.number("musicVolume");  // held by the session's setter
    motion.musicFades = in.boolean("musicFades");
    motion.musicStart = in.number("musicStart");  // held by the music's length when it is read
    motion.keepsToBeat = in.boolean("keepsToBeat");
    if (!in.ok() || !intro || !outro) return std::nullopt;
    plan.intro = *intro;
    plan.outro = *outro;
    plan.beat.reset();
    return motion;
}

std::filesystem::path storedMotionURL(const std::filesystem::path& dataFolder,
                                      const std::filesystem::path& screenshot) {
    const QString clean = QDir::cleanPath(QFile::decodeName(screenshot.native().c_str()));
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(clean), QCryptographicHash::Sha256);
    const std::string name = digest.left(12).toHex().toStdString() + ".json";
    return dataFolder / "Motion" / name;
}

std::filesystem::path unreadableStoredMotionURL(const std::filesystem::path& stored,
                                                std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return stored.parent_path() /
           (stored.stem().string() + "-unreadable-" + digest.left(8).toHex().toStdString() + ".json");
}

}  // namespace motion
