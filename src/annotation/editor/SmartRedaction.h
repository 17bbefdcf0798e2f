#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QRectF>

#include "foundation/BackgroundTask.h"
#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace annotation {

enum class SmartRedactionKind { email, phone, card, link, secret, address, amount, face };
enum class SmartRedactionCover { blur, pixelate, bar };

// A private detail found on a picture; `bounds` in unit picture space, origin top left.
struct SmartRedactionRegion {
    std::string text;
    QRectF bounds;
    SmartRedactionKind kind = SmartRedactionKind::email;

    bool operator==(const SmartRedactionRegion&) const = default;
};

// Finds private details in a picture file; runs off the main thread and stops early when the
// token is cancelled.
using SensitiveRegionDetector = std::function<std::vector<SmartRedactionRegion>(
    const std::filesystem::path&, const foundation::CancellationToken&)>;

// The kinds to cover, stored as sorted case names under "smartRedaction.hiddenKinds.v1";
// nothing stored: every kind but amounts. Names of no kind are skipped.
std::set<SmartRedactionKind> loadHiddenKinds(const platform::Defaults& defaults);
void saveHiddenKinds(platform::Defaults& defaults, const std::set<SmartRedactionKind>& kinds);
// The cover style under "smartRedaction.cover.v1"; blur for nothing or an unknown name.
SmartRedactionCover loadCover(const platform::Defaults& defaults);
void saveCover(platform::Defaults& defaults, SmartRedactionCover cover);

}  // namespace annotation

template <>
struct foundation::json::EnumNames<annotation::SmartRedactionKind> {
    using T = annotation::SmartRedactionKind;
    static constexpr std::array cases{
        std::pair{T::email, "email"},   std::pair{T::phone, "phone"},
        std::pair{T::card, "card"},     std::pair{T::link, "link"},
        std::pair{T::secret, "secret"}, std::pair{T::address, "address"},
        std::pair{T::amount, "amount"}, std::pair{T::face, "face"},
    };
};

template <>
struct foundation::json::EnumNames<annotation::SmartRedactionCover> {
    using T = annotation::SmartRedactionCover;
    static constexpr std::array cases{std::pair{T::blur, "blur"}, std::pair{T::pixelate, "pixelate"},
                                      std::pair{T::bar, "bar"}};
};
