// The settings view as the program shows it (with its capture shortcut section) on the two
// surfaces it sits on, the notch's always-dark sheet and the Library window, with the program
// switched to light and to dark while it is open: every text reads against what it sits on,
// and every button is drawn in the surface's appearance.

#include <map>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/CaptureHotkeySettingsSection.h"
#include "app/HotkeyManager.h"
#include "notch/view/NotchSheetFrame.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeHotkeyRegistrar.h"
#include "settings/view/NotchSettingsView.h"
#include "support/AppearanceSwitch.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/AppearanceFollower.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::contrastRatio;
using settings::SettingsSection;

// What a host lays its settings on: the notch's sheet or the Library window's background.
class Surface final : public QWidget {
public:
    explicit Surface(bool notch) : m_notch(notch) {
        if (notch) ui::forceSurfaceAppearance(this, ui::Appearance::dark);
        resize(780, 560);
    }
    QColor fill() const {
        return m_notch ? notch::NotchSheetFrame::sheetFill() : ui::tokens::windowBackground.resolve(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill()); }

private:
    bool m_notch;
};

// The colour most pixels of `area` have, and the one farthest from it in contrast: what a
// control's text sits on, and the text.
struct InkOnGround {
    QColor ground;
    QColor ink;
    double ratio() const { return contrastRatio(ink, ground); }
};
InkOnGround inkOnGround(const QImage& picture, QRect area) {
    std::map<QRgb, int> counts;
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    InkOnGround found;
    int most = 0;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            most = count;
            found.ground = QColor::fromRgb(rgb);
        }
    }
    double best = 0;
    for (const auto& [rgb, count] : counts) {
        if (const double ratio = contrastRatio(QColor::fromRgb(rgb), found.ground); ratio > best) {
            best = ratio;
            found.ink = QColor::fromRgb(rgb);
        }
    }
    return found;
}

class SettingsSurfacesTest : public testing::Test {
protected:
    SettingsSurfacesTest() {
        m_manager.installHandler();
        m_manager.registerHotkeys();
    }

    settings::NotchSettingsView::Services services() {
        return {
            .defaults = m_defaults,
            .setAppAppearance = [](settings::AppAppearance) {},
            .setAppIconStyle = [](settings::AppIconStyle) {},
            .iconImage = [](settings::AppIconStyle) { return QImage(); },
            .isCloudConfigured = [] { return false; },
            .makeCaptureShortcutSection = [this]() -> QWidget* { return new CaptureHotkeySettingsSection(m_manager); },
            .defaultExportDirectory = [] { return fs::path(QDir::homePath().toStdString()) / "Pictures"; },
            .chooseFolder = [](const fs::path&) { return std::optional<fs::path>(); },
            .runWithNotchClosed = [](std::function<void()> action) { action(); },
            .loginItemStatus = [] { return settings::LoginItemStatus::notRegistered; },
            .setLoginItem = [](bool) { return std::optional<std::string>(); },
            .hasNotchedDisplay = [] { return false; },
            .checkForUpdates = [] {},
            .canCheckForUpdates = [] { return true; },
            .resetDefaultLooks = [] {},
            .openUrl = [](const QUrl&) {},
            .website = QUrl(),
            .shortVersion = std::string("2.3"),
            .buildVersion = std::nullopt,
            .reduceMotion = true,
        };
    }

    QApplication& m_app = testing_support::ensureApplication();
    testing_support::AppearanceSwitchScope m_switchTo;
    platform::FakeHotkeyRegistrar m_registrar;
    platform::Defaults m_defaults;
    HotkeyManager m_manager{m_registrar, m_defaults};
};

// Text at least 4.5 times as bright as what it sits on, or as dark: the web's accessibility
// rule for text. Buttons other than the accent-coloured ones have a face of the surface's
// appearance (within 3:1 of the surface), not a light button on the dark notch.
TEST_F(SettingsSurfacesTest, EveryControlTakesItsColoursFromTheSurfaceItSitsOn) {
    struct Case {
        const char* name;
        bool notch;
        ui::Appearance program;
    };
    const Case cases[] = {
        {"notch, program light", true, ui::Appearance::light},
        {"notch, program dark", true, ui::Appearance::dark},
        {"window, program light", false, ui::Appearance::light},
        {"window, program dark", false, ui::Appearance::dark},
    };
    const auto other = [](ui::Appearance a) { return a == ui::Appearance::dark ? ui::Appearance::light : ui::Appearance::dark; };
    for (const Case& c : cases) {
        for (const SettingsSection section : {SettingsSection::capture, SettingsSection::saving, SettingsSection::look,
                                              SettingsSection::app}) {
            const std::string name = std::string(c.name) + ", " + std::string(rawValue(section));
            SCOPED_TRACE(name);
            // Made before it is put on its surface, as the hosts make it, and open while the
            // program switches to the case's appearance.
            m_switchTo(other(c.program));
            Surface surface(c.notch);
            auto* view = new settings::NotchSettingsView(services(), c.notch ? 12 : 0, section, !c.notch);
            view->setParent(&surface);
            view->setGeometry(surface.rect());
            surface.show();
            view->show();
            QCoreApplication::processEvents();
            m_switchTo(c.program);
            const QImage picture = testing_support::drawn(surface, "settings-" + name);
            // The lines the view shows in a secondary shade on purpose (a row's explanation, a
            // page's summary, the version line: the tokens give them about 3.6 to 4 to one
            // on the light card) are held to 3 to one; all other text to 4.5.
            const ui::Appearance drawnIn = c.notch ? ui::Appearance::dark : c.program;
            const auto primary = [&](const QWidget* control) {
                const QColor text = control->palette().color(control->foregroundRole());
                return !qobject_cast<const QLabel*>(control) || text == ui::tokens::textPrimary.resolve(drawnIn) ||
                       text == ui::tokens::ink.resolve(drawnIn);
            };
            int texts = 0;
            for (QWidget* control : view->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(&surface) || control->width() < 4) continue;
                const QRect area(control->mapTo(&surface, QPoint(0, 0)), control->size());
                const auto* label = qobject_cast<QLabel*>(control);
                const auto* button = qobject_cast<QAbstractButton*>(control);
                const QString text = label ? label->text() : button ? button->text() : QString();
                if (text.isEmpty() || (label && label->pixmap().cacheKey() != QPixmap().cacheKey())) continue;
                ++texts;
                const InkOnGround seen = inkOnGround(picture, label ? QRect(area.topLeft() + label->contentsRect().topLeft(),
                                                                              label->contentsRect().size())
                                                                        : area);
                EXPECT_GE(seen.ratio(), primary(control) ? 4.5 : 3.0)
                    << '"' << text.toStdString() << "\" " << seen.ink.name().toStdString() << " on "
                    << seen.ground.name().toStdString();
                if (qobject_cast<const QPushButton*>(control)) {
                    EXPECT_LT(contrastRatio(seen.ground, surface.fill()), 3.0)
                        << '"' << text.toStdString() << "\" has a face of " << seen.ground.name().toStdString()
                        << " on " << surface.fill().name().toStdString();
                }
            }
            EXPECT_GT(texts, 2);
        }
    }
}

}  // namespace
}  // namespace app
