#include "settings/view/NotchSettingsView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "settings/view/SettingsControls.h"
#include "support/QtTestApplication.h"
#include "support/WaitUntil.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorControls.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

std::vector<QString> items(const QComboBox* picker) {
    std::vector<QString> texts;
    for (int i = 0; i < picker->count(); ++i) texts.push_back(picker->itemText(i));
    return texts;
}

void pressAt(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
}

class NotchSettingsViewTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
    platform::Defaults m_defaults;
    bool m_cloudConfigured = false;
    bool m_canCheck = false;
    int m_updateChecks = 0;
    std::vector<AppAppearance> m_appearances;
    std::optional<fs::path> m_folderAnswer;
    std::vector<fs::path> m_folderStarts;
    int m_notchRoundTrips = 0;
    LoginItemStatus m_loginStatus = LoginItemStatus::notRegistered;
    std::optional<std::string> m_loginFailure;
    LoginItemStatus m_statusAfterChange = LoginItemStatus::enabled;
    std::function<void()> m_resetLooks;

    NotchSettingsView::Services services() {
        return {
            .defaults = m_defaults,
            .setAppAppearance =
                [this](AppAppearance appearance) {
                    m_appearances.push_back(appearance);
                    write(m_defaults, appAppearance, appearance);
                },
            .setAppIconStyle = [this](AppIconStyle style) { write(m_defaults, appIconStyle, style); },
            .iconImage = [](AppIconStyle) { return QImage(); },
            .isCloudConfigured = [this] { return m_cloudConfigured; },
            .makeCaptureShortcutSection = {},
            .defaultExportDirectory = [] { return fs::path(QDir::homePath().toStdString()) / "Pictures" / "Kestrel Capture"; },
            .chooseFolder =
                [this](const fs::path& start) {
                    m_folderStarts.push_back(start);
                    return m_folderAnswer;
                },
            .runWithNotchClosed =
                [this](std::function<void()> action) {
                    ++m_notchRoundTrips;
                    action();
                },
            .loginItemStatus = [this] { return m_loginStatus; },
            .setLoginItem =
                [this](bool) {
                    if (!m_loginFailure) m_loginStatus = m_statusAfterChange;
                    return m_loginFailure;
                },
            .hasNotchedDisplay = [] { return false; },
            .checkForUpdates = [this] { ++m_updateChecks; },
            .canCheckForUpdates = [this] { return m_canCheck; },
            .resetDefaultLooks = m_resetLooks,
            .openUrl = [](const QUrl&) {},
            .website = QUrl(QStringLiteral("https://example.org")),
            .shortVersion = std::string("2.3"),
            .buildVersion = std::string("41"),
            .reduceMotion = true,
        };
    }

    std::unique_ptr<NotchSettingsView> notchView() {
        auto view = std::make_unique<NotchSettingsView>(services(), 12, SettingsSection::capture, false);
        view->resize(760, 520);
        return view;
    }
    std::unique_ptr<NotchSettingsView> embeddedView(SettingsSection section) {
        auto view = std::make_unique<NotchSettingsView>(services(), 0, section, true);
        view->resize(620, 520);
        return view;
    }
};

TEST_F(NotchSettingsViewTest, TheNotchOpensOnCaptureAndKeepsEveryPageItHasBuilt) {
    auto view = notchView();
    view->show();
    ASSERT_NE(view->rail(), nullptr);
    EXPECT_EQ(view->section(), SettingsSection::capture);
    EXPECT_EQ(view->builtSections(), std::set{SettingsSection::capture});
    EXPECT_EQ(view->page(SettingsSection::look), nullptr);
    QWidget* capture = view->page(SettingsSection::capture);

    view->railRow(SettingsSection::look)->click();
    EXPECT_EQ(view->section(), SettingsSection::look);
    EXPECT_TRUE(view->railRow(SettingsSection::look)->isSelected());
    EXPECT_FALSE(view->railRow(SettingsSection::capture)->isSelected());
    EXPECT_TRUE(view->page(SettingsSection::look)->isVisible());
    EXPECT_FALSE(capture->isVisible());

    view->railRow(SettingsSection::capture)->click();
    EXPECT_EQ(view->page(SettingsSection::capture), capture);  // the same page, not a new one
    EXPECT_EQ(view->builtSections(), (std::set{SettingsSection::capture, SettingsSection::look}));
    EXPECT_EQ(view->productLabel()->text(), QStringLiteral("Kestrel Capture 2.3"));
    EXPECT_EQ(view->productLabel()->toolTip(), QStringLiteral("Version 2.3 (41)"));
}

TEST_F(NotchSettingsViewTest, WithReduceMotionTheRailHighlightJumpsToTheNewRow) {
    auto view = notchView();
    view->show();
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return view->railHighlight().y() == view->railRow(SettingsSection::capture)->geometry().y(); }));
    view->selectSection(SettingsSection::app);
    EXPECT_EQ(view->railHighlight().y(), view->railRow(SettingsSection::app)->geometry().y());
}

TEST_F(NotchSettingsViewTest, TheLibraryPageHasNoRailAndNoProductLineButTheFooter) {
    auto view = embeddedView(SettingsSection::saving);
    view->show();
    EXPECT_EQ(view->rail(), nullptr);
    EXPECT_EQ(view->productLabel(), nullptr);
    EXPECT_EQ(view->builtSections(), std::set{SettingsSection::saving});
    ASSERT_NE(view->updateButton(), nullptr);
    EXPECT_NE(qobject_cast<SettingsPillButton*>(view->updateButton()), nullptr);
    std::vector<QUrl> links;
    for (NotchLink* link : view->findChildren<NotchLink*>()) links.push_back(link->destination());
    EXPECT_EQ(links, (std::vector{QUrl(QStringLiteral("https://example.org")),
                                  QUrl(QStringLiteral("https://example.org/support"))}));
}

TEST_F(NotchSettingsViewTest, MissingVersionValuesReadAsZero) {
    auto withShortOnly = services();
    withShortOnly.buildVersion.reset();
    EXPECT_EQ(NotchSettingsView(withShortOnly, 12, SettingsSection::capture, false).versionLine(),
              QStringLiteral("Version 2.3 (0)"));
    auto withNone = services();
    withNone.shortVersion.reset();
    withNone.buildVersion.reset();
    NotchSettingsView view(withNone, 12, SettingsSection::capture, false);
    EXPECT_EQ(view.versionLine(), QStringLiteral("Version 0 (0)"));
    EXPECT_EQ(view.productLine(), QStringLiteral("Kestrel Capture 0"));
}

TEST_F(NotchSettingsViewTest, UpdateCheckFollowsTheUpdaterAndRunsOnlyWhenItCan) {
    auto view = notchView();
    view->show();
    auto* text = qobject_cast<QLabel*>(view->updateButton());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_NEAR(text->palette().color(QPalette::WindowText).alphaF(), 0.3, 0.01);
    m_canCheck = true;
    view->refreshUpdateAvailability();
    EXPECT_TRUE(text->isEnabled());
    EXPECT_NEAR(text->palette().color(QPalette::WindowText).alphaF(), 0.6, 0.01);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(text, &release);
    EXPECT_EQ(m_updateChecks, 1);
}

TEST_F(NotchSettingsViewTest, CopyLinkIsListedOnlyWithCredentialsOrWhenAlreadyChosen) {
    write(m_defaults, afterRecording, AfterRecording::copyLink);
    auto view = notchView();
    view->show();
    EXPECT_EQ(items(view->afterScreenshotPicker()),
              (std::vector<QString>{"Copy + show card", "Save to folder", "Open editor"}));
    EXPECT_EQ(items(view->afterRecordingPicker()), (std::vector<QString>{"Open editor", "Save to folder", "Copy link"}));
    EXPECT_EQ(view->afterRecordingPicker()->currentText(), QStringLiteral("Copy link"));

    m_cloudConfigured = true;
    m_defaults.setString("cloudWorkerURL", "https://upload.example.org");  // any change fills again
    EXPECT_EQ(items(view->afterScreenshotPicker()).back(), QStringLiteral("Copy link"));

    // Picking stores the case name.
    QComboBox* picker = view->afterScreenshotPicker();
    emit picker->activated(2);
    EXPECT_EQ(m_defaults.string("afterCapture.screenshot"), "openEditor");
}

// The dropped-down list is a window of its own over the dark notch: its choices must read on its
// surface, whatever the desktop's palette is.
TEST_F(NotchSettingsViewTest, ThePickersListReadsOnItsOwnSurface) {
    auto view = notchView();
    ui::forceAppearance(view.get(), ui::Appearance::dark);  // as the notch window holds it
    view->show();
    QComboBox* picker = view->afterScreenshotPicker();
    picker->showPopup();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return picker->view()->isVisible(); }));
    QAbstractItemView* list = picker->view();
    const QImage shot = list->viewport()->grab().toImage();
    // The row of the second choice, away from the current one's highlight: its commonest colour
    // is the surface, and its text must stand well apart from it.
    const QRect row = list->visualRect(picker->model()->index(1, 0)).adjusted(2, 2, -2, -2).intersected(shot.rect());
    std::map<QRgb, int> colours;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) ++colours[shot.pixel(x, y)];
    }
    const auto commonest = std::ranges::max_element(colours, {}, [](const auto& entry) { return entry.second; });
    const double surface = QColor(commonest->first).lightnessF();
    double farthest = 0;
    for (const auto& [colour, count] : colours) farthest = std::max(farthest, std::abs(QColor(colour).lightnessF() - surface));
    EXPECT_GT(farthest, 0.5) << "the choice's text hardly differs from the list's surface";
    picker->hidePopup();
}

TEST_F(NotchSettingsViewTest, TogglesWriteTheirKeysAndFollowChangesMadeElsewhere) {
    auto view = notchView();
    view->show();
    SettingsSwitchRow* sound = view->switchRow("playSounds");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isOn());  // absent reads as on
    sound->control().click();
    EXPECT_EQ(m_defaults.object("playSounds"), foundation::json::Value(false));
    view->switchRow("recordingShowsOwnControls")->control().click();
    EXPECT_TRUE(read(m_defaults, recordingShowsOwnControls));
    m_defaults.setBool("captureWindowShadow", true);
    EXPECT_TRUE(view->switchRow("captureWindowShadow")->isOn());
    // Descriptions are the smaller lines beneath the title.
    EXPECT_EQ(view->switchRow("captureWindowShadow")->labels().size(), 2u);
    EXPECT_EQ(sound->labels().size(), 1u);

}

// Two settings can't do here what they say: this desktop's taskbar lists windows, so "Show in
// taskbar" says so and can't be changed, and X11 can't leave single windows out of a grab, so
// no "Clean desktop" is offered.
TEST_F(NotchSettingsViewTest, WhatThisDesktopCantDoIsSaidOrLeftOut) {
    auto view = notchView();
    view->show();
    EXPECT_EQ(view->switchRow("recordingCleanDesktop"), nullptr);

    view->selectSection(SettingsSection::app);
    SettingsSwitchRow* dock = view->switchRow("showsDockIcon");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isEnabled());
    ASSERT_EQ(dock->labels().size(), 2u);
    EXPECT_EQ(dock->labels()[1]->text(),
              QStringLiteral("This desktop's taskbar lists open windows only: Kestrel Capture is in it while one of its "
                             "windows is open. The tray icon stays either way."));
    m_defaults.setBool("showsDockIcon", false);  // the stored choice still shows
    EXPECT_FALSE(dock->isOn());
}

// Each on/off row reads as one block: its second line 3 below the title, every line as high
// as its words need at the row's width, in the Library's page and the notch's alike.
TEST_F(NotchSettingsViewTest, ASwitchRowKeepsItsLinesTogether) {
    struct Host {
        std::string name;
        std::function<std::unique_ptr<NotchSettingsView>()> make;
        QSize size;
    };
    const Host hosts[] = {
        {"the Library at its first size", [this] { return embeddedView(SettingsSection::capture); }, {752, 556}},
        {"the Library at its narrowest", [this] { return embeddedView(SettingsSection::capture); }, {512, 416}},
        {"the notch", [this] { return notchView(); }, {900, 500}},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        auto view = host.make();
        view->resize(host.size);
        view->show();
        const auto problems = [&] {
            std::vector<std::string> found;
            for (SettingsSwitchRow* row : view->findChildren<SettingsSwitchRow*>()) {
                if (!row->isVisible()) continue;
                const std::vector<QLabel*>& labels = row->labels();
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    QLabel* label = labels[i];
                    const std::string name = label->text().left(24).toStdString();
                    const int wanted = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                    if (label->height() != wanted)
                        found.push_back(name + ": " + std::to_string(label->height()) + " high for " +
                                        std::to_string(wanted));
                    if (i > 0 && label->geometry().top() - labels[i - 1]->geometry().bottom() - 1 != 3)
                        found.push_back(name + ": " +
                                        std::to_string(label->geometry().top() - labels[i - 1]->geometry().bottom() - 1) +
                                        " below the line above");
                }
            }
            return found;
        };
        testing_support::processEventsUntil([&] { return problems().empty(); }, std::chrono::seconds(2));
        EXPECT_EQ(problems(), std::vector<std::string>{});
    }
}

TEST_F(NotchSettingsViewTest, ExportFolderShowsAsHomeRelativeOrFull) {
    EXPECT_EQ(NotchSettingsView::displayPath("/home/ann/Pictures/Kestrel Capture", "/home/ann"),
              QStringLiteral("~/Pictures/Kestrel Capture"));
    EXPECT_EQ(NotchSettingsView::displayPath("/home/ann", "/home/ann/"), QStringLiteral("~"));
    EXPECT_EQ(NotchSettingsView::displayPath("/media/disk/shots", "/home/ann"), QStringLiteral("/media/disk/shots"));
    // A sibling whose name only starts like the home folder is not inside it.
    EXPECT_EQ(NotchSettingsView::displayPath("/home/annabel/shots", "/home/ann"), QStringLiteral("/home/annabel/shots"));

    auto view = embeddedView(SettingsSection::saving);
    view->show();
    EXPECT_EQ(view->exportFolderLabel()->toolTip(), QStringLiteral("~/Pictures/Kestrel Capture"));
}

TEST_F(NotchSettingsViewTest, ChoosingAFolderStoresItAndCancellingChangesNothing) {
    auto view = embeddedView(SettingsSection::saving);
    view->show();
    auto* choose = qobject_cast<QAbstractButton*>(view->chooseFolderButton());
    m_folderAnswer.reset();
    choose->click();
    EXPECT_FALSE(m_defaults.hasStoredValue("exportDirectoryPath"));
    EXPECT_EQ(m_notchRoundTrips, 1);  // run through the host, which closes the notch around it
    m_folderAnswer = fs::path("/media/disk/shots");
    choose->click();
    EXPECT_EQ(m_defaults.string("exportDirectoryPath"), "/media/disk/shots");
    EXPECT_EQ(view->exportFolderLabel()->toolTip(), QStringLiteral("/media/disk/shots"));
    choose->click();
    EXPECT_EQ(m_folderStarts.back(), fs::path("/media/disk/shots"));  // starts in the current folder
}

// In the notch the sheet, and this view with it, is taken down before the dialog runs.
TEST_F(NotchSettingsViewTest, AFolderIsChosenAfterTheSheetIsGone) {
    std::function<void()> afterCollapse;
    NotchSettingsView::Services hosted = services();
    hosted.runWithNotchClosed = [&afterCollapse](std::function<void()> action) { afterCollapse = std::move(action); };
    auto view = std::make_unique<NotchSettingsView>(hosted, 12, SettingsSection::saving, false);
    view->show();
    qobject_cast<QAbstractButton*>(view->chooseFolderButton())->click();
    view.reset();
    ASSERT_TRUE(afterCollapse);
    m_folderAnswer = fs::path("/media/disk/shots");
    afterCollapse();
    ASSERT_EQ(m_folderStarts.size(), 1U);
    EXPECT_EQ(m_folderStarts.front(), fs::path(QDir::homePath().toStdString()) / "Pictures" / "Kestrel Capture");
    EXPECT_EQ(m_defaults.string("exportDirectoryPath"), "/media/disk/shots");
}

TEST_F(NotchSettingsViewTest, FormatShowsPngForAnythingButJpegAndKeepsTheStoredText) {
    m_defaults.setString("exportFormat", "heic");
    auto view = embeddedView(SettingsSection::saving);
    view->show();
    NotchChoice* format = view->formatChoice();
    EXPECT_EQ(format->selectedIndex(), 0);
    EXPECT_EQ(m_defaults.string("exportFormat"), "heic");
    pressAt(format, format->segmentRect(1).center());
    EXPECT_EQ(m_defaults.string("exportFormat"), "jpeg");
    EXPECT_EQ(format->selectedIndex(), 1);
}

TEST_F(NotchSettingsViewTest, AppearanceAndIconTilesShowTheStoredChoiceOrTheDefault) {
    m_defaults.setString("appAppearance", "sepia");
    m_defaults.setString("appIconStyle", "neon");
    auto view = embeddedView(SettingsSection::look);
    view->show();
    EXPECT_TRUE(view->appearanceTile(AppAppearance::light)->isSelected());
    EXPECT_TRUE(view->iconTile(AppIconStyle::classic)->isSelected());
    // Only the desktop's word for the Dock changes: the rest of the line stays as written.
    const auto labels = view->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(
        labels, [](const QLabel* label) { return label->text() == "Shown in the taskbar and the app switcher."; }));
    EXPECT_EQ(m_defaults.string("appAppearance"), "sepia");  // stays until the user chooses
    view->appearanceTile(AppAppearance::dark)->click();
    EXPECT_EQ(m_appearances, std::vector{AppAppearance::dark});
    EXPECT_TRUE(view->appearanceTile(AppAppearance::dark)->isSelected());
    EXPECT_FALSE(view->appearanceTile(AppAppearance::light)->isSelected());
    view->iconTile(AppIconStyle::burstNight)->click();
    EXPECT_EQ(m_defaults.string("appIconStyle"), "burstNight");
    EXPECT_TRUE(view->iconTile(AppIconStyle::burstNight)->isSelected());
}

TEST_F(NotchSettingsViewTest, OpenAtLoginShowsTheRealStatusAndTheFailure) {
    m_loginFailure = "Couldn't write the autostart entry";
    auto view = embeddedView(SettingsSection::app);
    view->show();
    auto* login = view->findChildren<SettingsSwitchRow*>().front();
    login->control().click();
    EXPECT_FALSE(view->launchAtLogin());
    EXPECT_FALSE(login->isOn());
    EXPECT_TRUE(view->launchErrorLabel()->isVisible());
    EXPECT_EQ(view->launchErrorLabel()->text(), QStringLiteral("Couldn't write the autostart entry"));

    // Waiting for approval: no error, still off.
    m_loginFailure.reset();
    m_statusAfterChange = LoginItemStatus::requiresApproval;
    login->control().click();
    EXPECT_FALSE(login->isOn());
    EXPECT_FALSE(view->launchErrorLabel()->isVisible());

    m_statusAfterChange = LoginItemStatus::enabled;
    login->control().click();
    EXPECT_TRUE(login->isOn());
    EXPECT_TRUE(view->launchAtLogin());
}

// The notch's settings open on Capture and build App only when its row is chosen: the switch
// on that page shows the autostart entry as it is then, as the window's App page does.
TEST_F(NotchSettingsViewTest, OpenAtLoginReadsTheEntryOnAPageBuiltLater) {
    m_loginStatus = LoginItemStatus::enabled;
    auto view = notchView();
    view->show();
    ASSERT_EQ(view->page(SettingsSection::app), nullptr);
    view->railRow(SettingsSection::app)->click();
    ASSERT_NE(view->page(SettingsSection::app), nullptr);
    SettingsSwitchRow* login = view->page(SettingsSection::app)->findChildren<SettingsSwitchRow*>().front();
    EXPECT_EQ(login->labels().front()->text(), "Open at login");
    EXPECT_TRUE(login->isOn());
    EXPECT_TRUE(view->launchAtLogin());
}

// By Tab and arrows alone: the rail's rows and the appearance tiles are stops of Tab, Return
// chooses, and a screen reader hears the chosen one as selected; the format choice moves by
// arrows and chooses by Space.
TEST_F(NotchSettingsViewTest, TheRailTilesAndChoicesByTheKeyboard) {
    auto view = notchView();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return view->isActiveWindow(); }));
    const auto key = [](int key) {
        QWidget* at = QApplication::focusWidget();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QApplication::sendEvent(at, &event);
        }
    };
    const auto tabTo = [&](const QWidget* wanted) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != wanted; ++i) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), &tab);
        }
        return QApplication::focusWidget() == wanted;
    };
    ASSERT_TRUE(tabTo(view->railRow(SettingsSection::saving)));
    key(Qt::Key_Return);
    EXPECT_EQ(view->section(), SettingsSection::saving);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(view->railRow(SettingsSection::saving))->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(view->railRow(SettingsSection::capture))->state().selected);

    auto* format = view->page(SettingsSection::saving)->findChild<NotchChoice*>();
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(tabTo(format));
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_EQ(m_defaults.string("exportFormat"), "jpeg");
    EXPECT_EQ(format->selectedIndex(), 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(format)->child(1)->state().selected);

    ASSERT_TRUE(tabTo(view->railRow(SettingsSection::look)));
    key(Qt::Key_Return);
    SettingsChoiceTile* dark = view->appearanceTile(AppAppearance::dark);
    ASSERT_TRUE(tabTo(dark));
    key(Qt::Key_Return);
    EXPECT_EQ(m_appearances, std::vector{AppAppearance::dark});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(dark)->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(view->appearanceTile(AppAppearance::light))->state().selected);
}

TEST_F(NotchSettingsViewTest, DefaultLooksResetRunsOnceThenReadsDoneForAWhile) {
    EXPECT_EQ(embeddedView(SettingsSection::app)->resetLooksButton(), nullptr);  // no reset offered
    int resets = 0;
    m_resetLooks = [&resets] { ++resets; };
    auto view = embeddedView(SettingsSection::app);
    view->show();
    auto* button = view->resetLooksButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Reset"));
    button->click();
    button->click();  // a quick second tap runs nothing
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(view->looksWereReset());
    EXPECT_EQ(button->text(), QStringLiteral("Done"));
    EXPECT_FALSE(button->isEnabled());
    // Away from the page and back: it reads "Reset" again once the while is over.
    view->selectSection(SettingsSection::look);
    view->selectSection(SettingsSection::app);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return !view->looksWereReset(); }))
        << "the reset button never read Reset again";
    EXPECT_EQ(button->text(), QStringLiteral("Reset"));
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(resets, 2);
}

TEST_F(NotchSettingsViewTest, WithoutANotchedDisplayThereIsNoPeekRow) {
    auto view = embeddedView(SettingsSection::app);
    view->show();
    EXPECT_EQ(view->switchRow("notchPeek"), nullptr);
    auto withNotch = services();
    withNotch.hasNotchedDisplay = [] { return true; };
    NotchSettingsView notched(withNotch, 0, SettingsSection::app, true);
    EXPECT_NE(notched.switchRow("notchPeek"), nullptr);
}

TEST_F(NotchSettingsViewTest, PlacementIsASegmentedChoiceStoredByCaseName) {
    auto view = embeddedView(SettingsSection::app);
    view->show();
    NotchChoice* placement = view->placementChoice();
    EXPECT_EQ(placement->selectedIndex(), 0);  // absent: window
    pressAt(placement, placement->segmentRect(1).center());
    EXPECT_EQ(m_defaults.string("surfacePlacement"), "notch");
}

TEST(SettingsControlsTest, AChoiceOutsideItsOptionsShowsNoThumbUntilOneIsPicked) {
    testing_support::ensureApplication();
    NotchChoice choice({QStringLiteral("PNG"), QStringLiteral("JPG")});
    choice.setSelectedIndex(5);
    EXPECT_EQ(choice.selectedIndex(), -1);
    std::vector<int> picked;
    choice.onSelect = [&](int index) {
        picked.push_back(index);
        choice.setSelectedIndex(index);
    };
    pressAt(&choice, choice.segmentRect(0).center());
    EXPECT_EQ(picked, std::vector{0});
    EXPECT_EQ(choice.selectedIndex(), 0);
}

TEST(SettingsControlsTest, TheSystemSwatchSplitsAtExactlyHalfItsWidth) {
    testing_support::ensureApplication();
    QImage image(101, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        AppearanceSwatch::paint(painter, QRectF(0, 0, 101, 60), AppAppearance::system, Qt::transparent);
    }
    // The backdrop's top row, away from the corners: light blue left of the middle, dark right.
    const QColor left = image.pixelColor(49, 6);
    const QColor right = image.pixelColor(52, 6);
    EXPECT_GT(left.blueF(), 0.9);
    EXPECT_LT(right.blueF(), 0.5);
}

TEST(SettingsControlsTest, ASelectedTileKeepsTheAccentBorderWhileHovered) {
    testing_support::ensureApplication();
    SettingsChoiceTile tile(QStringLiteral("Dark"), new QWidget);
    tile.setSelected(true);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.isHovered());
    EXPECT_EQ(tile.borderColor(), ui::tokens::accent.resolve(ui::appearanceFor(&tile)));
    tile.setSelected(false);
    EXPECT_NE(tile.borderColor(), ui::tokens::accent.resolve(ui::appearanceFor(&tile)));
}

TEST(SettingsControlsTest, AShownTileFadesItsSelectionInAndOut) {
    testing_support::ensureApplication();
    SettingsChoiceTile tile(QStringLiteral("Dark"), new QWidget);
    tile.show();
    const QColor accent = ui::tokens::accent.resolve(ui::appearanceFor(&tile));
    tile.setSelected(true);
    EXPECT_NE(tile.borderColor(), accent) << "the accent fades in";
    EXPECT_TRUE(testing_support::waitUntil([&] {
        QCoreApplication::processEvents();
        return tile.borderColor() == accent;
    }, std::chrono::seconds(5)));
    tile.setSelected(false);
    EXPECT_GT(tile.borderColor().alphaF(), 0.5) << "and out";
    EXPECT_TRUE(testing_support::waitUntil([&] {
        QCoreApplication::processEvents();
        // Back to the plain border: clear, or the faint hover edge where the pointer lies over it.
        return tile.borderColor().alphaF() <= (tile.isHovered() ? 0.18 : 0.0) + 0.01;
    }, std::chrono::seconds(5)));
}

TEST(SettingsControlsTest, SectionsHaveTheirRawValuesAndNothingElseNamesOne) {
    for (const SettingsSection section : kSettingsSections) {
        EXPECT_EQ(settingsSectionFromRaw(rawValue(section)), section);
    }
    EXPECT_EQ(settingsSectionFromRaw("Capture"), std::nullopt);
    EXPECT_EQ(title(SettingsSection::app), "App");
}

}  // namespace
}  // namespace settings
