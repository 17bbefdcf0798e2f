#include "settings/view/NotchSettingsView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "settings/view/NotchSettingsForm.h"
#include "settings/view/SettingsControls.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorViews.h"

namespace settings {

namespace fs = std::filesystem;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr ui::SpringCurve kRailSpring{0.22, 0.85, 0};

using form::formOf;
using form::GroupedForm;
using form::inkFor;
using form::labelledRow;
using form::SettingsPage;
using form::setTextColor;
using form::textFont;

QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename E>
E indexToCase(int index) {
    return static_cast<E>(index);
}

}  // namespace

NotchSettingsView::NotchSettingsView(Services services, double topInset, SettingsSection section, bool isEmbedded,
                                     QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_topInset(isEmbedded ? 0 : topInset),
      m_section(section),
      m_embedded(isEmbedded) {
    setObjectName(QStringLiteral("NotchSettingsView"));
    m_looksResetTimer.setSingleShot(true);
    m_looksResetTimer.setInterval(2000);
    connect(&m_looksResetTimer, &QTimer::timeout, this, [this] {
        m_looksWereReset = false;
        syncFromDefaults();
    });
    m_highlightTick.setInterval(16);
    connect(&m_highlightTick, &QTimer::timeout, this, [this] {
        if (!m_highlightY.step(kFrameSeconds, kRailSpring)) m_highlightTick.stop();
        if (m_railHighlightLayer) m_railHighlightLayer->update();
    });

    m_pageArea = new QStackedWidget(this);
    const bool canCheck = static_cast<bool>(m_services.checkForUpdates);
    const QUrl support = m_services.website.isValid()
                             ? QUrl(m_services.website.toString(QUrl::StripTrailingSlash) + QStringLiteral("/support"))
                             : QUrl();
    auto makeLinks = [&](QWidget* owner) {
        auto* links = new QHBoxLayout;
        links->setSpacing(16);
        if (m_services.website.isValid()) {
            auto* site = new NotchLink(QStringLiteral("Website"), m_services.website, owner);
            auto* help = new NotchLink(QStringLiteral("Support"), support, owner);
            site->open = m_services.openUrl;
            help->open = m_services.openUrl;
            links->addWidget(site);
            links->addWidget(help);
        }
        return links;
    };

    if (m_embedded) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(m_pageArea, 1);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(4, 0, 4, 0);
        footer->setSpacing(16);
        if (canCheck) {
            auto* check = new SettingsPillButton(QStringLiteral("Check for Updates"), this);
            connect(check, &QAbstractButton::clicked, this, [this] { m_services.checkForUpdates(); });
            m_updateButton = check;
            footer->addWidget(check);
        }
        footer->addStretch(1);
        footer->addLayout(makeLinks(this));
        column->addLayout(footer);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, static_cast<int>(m_topInset), 20, 12);
        row->setSpacing(0);
        m_rail = buildRail();
        row->addWidget(m_rail);
        auto* divider = new QWidget(this);
        divider->setFixedWidth(1);
        divider->setObjectName(QStringLiteral("railDivider"));
        divider->setAutoFillBackground(true);
        row->addWidget(divider);
        row->addWidget(m_pageArea, 1);

        // Rail footer: the links, the update check, the product line.
        auto* footer = new QVBoxLayout;
        footer->setContentsMargins(12, 0, 12, 4);
        footer->setSpacing(8);
        footer->addLayout(makeLinks(m_rail));
        if (canCheck) {
            auto* check = new ui::InterfaceLabel(QStringLiteral("Check for Updates"), m_rail);
            check->setFont(textFont(11.5, QFont::Medium));
            check->setCursor(Qt::PointingHandCursor);
            check->installEventFilter(this);
            check->setObjectName(QStringLiteral("checkForUpdatesText"));
            m_updateButton = check;
            footer->addWidget(check);
        }
        m_productLabel = new ui::InterfaceLabel(productLine(), m_rail);
        m_productLabel->setFont(textFont(10.5, QFont::Normal));
        m_productLabel->setToolTip(versionLine());
        footer->addWidget(m_productLabel);
        static_cast<QVBoxLayout*>(m_rail->layout())->addLayout(footer);
    }

    connect(&m_services.defaults, &platform::Defaults::changed, this, [this] { syncFromDefaults(); });
    m_builtSections.insert(m_section);
    showCurrentPage();
    refreshUpdateAvailability();
    applyColors();
}

NotchSettingsView::~NotchSettingsView() = default;

QWidget* NotchSettingsView::buildRail() {
    auto* rail = new QWidget(this);
    rail->setFixedWidth(204);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(0);

    // The rows lie on a layer that draws the selected row's highlight beneath them.
    class HighlightLayer final : public QWidget {
    public:
        HighlightLayer(NotchSettingsView& view, QWidget* parent) : QWidget(parent), m_view(view) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF highlight = m_view.railHighlight();
            if (highlight.isEmpty()) return;
            painter.setPen(Qt::NoPen);
            painter.setBrush(inkFor(this, 0.12));
            painter.drawRoundedRect(highlight, 9, 9);
            painter.setPen(QPen(inkFor(this, 0.08), 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(highlight.adjusted(0.25, 0.25, -0.25, -0.25), 8.75, 8.75);
        }

    private:
        NotchSettingsView& m_view;
    };
    m_railHighlightLayer = new HighlightLayer(*this, rail);
    auto* rows = new QVBoxLayout(m_railHighlightLayer);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const SettingsSection section : kSettingsSections) {
        auto* row = new SettingsRailRow(section, m_railHighlightLayer);
        row->setSelected(section == m_section);
        connect(row, &QAbstractButton::clicked, this, [this, section] { selectSection(section); });
        m_railRows[section] = row;
        rows->addWidget(row);
        row->installEventFilter(this);
    }
    column->addWidget(m_railHighlightLayer);
    column->addStretch(1);
    column->addSpacing(12);
    return rail;
}

QRectF NotchSettingsView::railHighlight() const {
    const auto found = m_railRows.find(m_section);
    if (found == m_railRows.end()) return {};
    const QRect row = found->second->geometry();
    return {static_cast<double>(row.x()), m_highlightY.value(), static_cast<double>(row.width()),
            static_cast<double>(row.height())};
}

void NotchSettingsView::moveRailHighlight(bool animated) {
    const auto found = m_railRows.find(m_section);
    if (found == m_railRows.end()) return;
    const double y = found->second->geometry().y();
    if (!animated || m_services.reduceMotion) {
        m_highlightY.jumpTo(y);
        m_highlightTick.stop();
    } else {
        m_highlightY.setTarget(y);
        m_highlightTick.start();
    }
    m_railHighlightLayer->update();
}

void NotchSettingsView::selectSection(SettingsSection section) {
    if (section == m_section) return;
    m_section = section;
    m_builtSections.insert(section);
    for (auto& [rowSection, row] : m_railRows) row->setSelected(rowSection == section);
    showCurrentPage();
    moveRailHighlight(true);
}

void NotchSettingsView::showCurrentPage() {
    for (const SettingsSection built : m_builtSections) {
        if (!m_pages.contains(built)) {
            QWidget* page = buildPage(built);
            m_pages[built] = page;
            m_pageArea->addWidget(page);
        }
    }
    m_pageArea->setCurrentWidget(m_pages.at(m_section));
    syncFromDefaults();
    applyColors();
}

QWidget* NotchSettingsView::page(SettingsSection section) const {
    const auto found = m_pages.find(section);
    return found == m_pages.end() ? nullptr : found->second;
}

SettingsRailRow* NotchSettingsView::railRow(SettingsSection section) const {
    const auto found = m_railRows.find(section);
    return found == m_railRows.end() ? nullptr : found->second;
}

SettingsSwitchRow* NotchSettingsView::switchRow(std::string_view key) const {
    const auto found = m_switches.find(key);
    return found == m_switches.end() ? nullptr : found->second;
}

SettingsChoiceTile* NotchSettingsView::appearanceTile(AppAppearance appearance) const {
    const auto found = m_appearanceTiles.find(appearance);
    return found == m_appearanceTiles.end() ? nullptr : found->second;
}

SettingsChoiceTile* NotchSettingsView::iconTile(AppIconStyle style) const {
    const auto found = m_iconTiles.find(style);
    return found == m_iconTiles.end() ? nullptr : found->second;
}

QWidget* NotchSettingsView::buildPage(SettingsSection section) {
    auto* page = new SettingsPage(m_embedded, m_pageArea);
    page->setObjectName(qstr(rawValue(section)));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 16, 20, 4);
    header->setSpacing(4);
    auto* titleLabel = new QLabel(qstr(title(section)), page);
    titleLabel->setFont(textFont(m_embedded ? 16 : 19, QFont::DemiBold));
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    auto* summaryLabel = new QLabel(qstr(summary(section)), page);
    summaryLabel->setFont(textFont(12, QFont::Normal));
    summaryLabel->setObjectName(QStringLiteral("pageSummary"));
    summaryLabel->setWordWrap(true);
    header->addWidget(titleLabel);
    header->addWidget(summaryLabel);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    auto* form = new GroupedForm(page);
    switch (section) {
        case SettingsSection::capture:
            buildCapturePage(form);
            break;
        case SettingsSection::saving:
            buildSavingPage(form);
            break;
        case SettingsSection::look:
            buildLookPage(form);
            break;
        case SettingsSection::app:
            buildAppPage(form);
            break;
    }
    body->addWidget(form);
    if (section == SettingsSection::saving && m_services.upload) {
        m_uploadGroup = new UploadSettingsGroup(*m_services.upload, page);
        body->addWidget(m_uploadGroup);
        // "Copy link" joins the pickers once an address and a token are saved.
        if (m_services.upload->observe) m_services.upload->observe(this, [this] { fillAfterCapturePickers(); });
    }
    body->addStretch(1);
    column->addLayout(body, 1);
    return page;
}

void NotchSettingsView::buildCapturePage(QWidget* form) {
    if (m_services.makeCaptureShortcutSection) {
        if (QWidget* shortcut = m_services.makeCaptureShortcutSection()) formOf(form)->addRow(shortcut);
    }
    auto makePicker = [&](const QString& title) {
        auto* picker = new QComboBox;
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        formOf(form)->addRow(labelledRow(title, {}, picker, m_primaryLabels, m_secondaryLabels));
        return picker;
    };
    m_afterScreenshot = makePicker(QStringLiteral("After a screenshot"));
    m_afterRecording = makePicker(QStringLiteral("After a recording"));
    connect(m_afterScreenshot, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_afterScreenshot->itemData(index);
        write(m_services.defaults, afterScreenshot, indexToCase<AfterScreenshot>(value.toInt()));
    });
    connect(m_afterRecording, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_afterRecording->itemData(index);
        write(m_services.defaults, afterRecording, indexToCase<AfterRecording>(value.toInt()));
    });

    struct Toggle {
        const BoolSetting* setting;
        std::vector<std::string> labels;
    };
    const Toggle toggles[] = {
        {&playSounds, {"Play capture sound"}},
        {&captureWindowShadow, {"Window shadows", "Keep the shadow around a window you capture."}},
        // No "Clean desktop": X11 can't leave the taskbar's or the desktop's windows out of a
        // grab, and covering them would change what the user sees.
        {&recordingShowsOwnControls,
         {"Show Kestrel Capture in recordings",
          "Record the notch, the capture bar and the card a capture leaves - for a video about the app itself. The "
          "recording pill shows too. On this desktop the recording controls are recorded wherever they are over "
          "the recorded area."}},
    };
    for (const Toggle& toggle : toggles) {
        auto* row = new SettingsSwitchRow(toggle.labels);
        const BoolSetting& setting = *toggle.setting;
        row->onChange = [this, &setting](bool on) {
            // The capture exclusion of our windows follows "recordingShowsOwnControls" itself.
            write(m_services.defaults, setting, on);
        };
        m_switches.emplace(std::string(setting.key), row);
        formOf(form)->addRow(row);
    }
}

void NotchSettingsView::fillAfterCapturePickers() {
    if (!m_afterScreenshot) return;
    const bool configured = m_services.isCloudConfigured && m_services.isCloudConfigured();
    const AfterScreenshot screenshot = read(m_services.defaults, afterScreenshot);
    const AfterRecording recording = read(m_services.defaults, afterRecording);

    const std::pair<AfterScreenshot, const char*> screenshotOptions[] = {
        {AfterScreenshot::copyAndShowCard, "Copy + show card"},
        {AfterScreenshot::saveToFolder, "Save to folder"},
        {AfterScreenshot::openEditor, "Open editor"},
        {AfterScreenshot::copyLink, "Copy link"},
    };
    const std::pair<AfterRecording, const char*> recordingOptions[] = {
        {AfterRecording::openEditor, "Open editor"},
        {AfterRecording::saveToFolder, "Save to folder"},
        {AfterRecording::copyLink, "Copy link"},
    };
    auto fill = [](QComboBox* picker, const auto& options, auto chosen, auto linkCase, bool listLink) {
        const QSignalBlocker blocker(picker);
        picker->clear();
        for (const auto& [option, text] : options) {
            if (option == linkCase && !listLink && chosen != linkCase) continue;
            picker->addItem(QString::fromUtf8(text), static_cast<int>(option));
            if (option == chosen) picker->setCurrentIndex(picker->count() - 1);
        }
    };
    fill(m_afterScreenshot, screenshotOptions, screenshot, AfterScreenshot::copyLink, configured);
    fill(m_afterRecording, recordingOptions, recording, AfterRecording::copyLink, configured);
}

QString NotchSettingsView::displayPath(const fs::path& folder, const fs::path& home) {
    const std::string path = folder.lexically_normal().string();
    std::string homePath = home.lexically_normal().string();
    while (homePath.size() > 1 && homePath.back() == '/') homePath.pop_back();
    if (!homePath.empty() && homePath != "/" &&
        (path == homePath || (path.starts_with(homePath) && path[homePath.size()] == '/'))) {
        return QStringLiteral("~") + QString::fromStdString(path.substr(homePath.size()));
    }
    return QString::fromStdString(path);
}

void NotchSettingsView::buildSavingPage(QWidget* form) {
    auto* value = new QWidget;
    auto* row = new QHBoxLayout(value);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_exportFolder = new QLabel(value);
    m_exportFolder->setFont(textFont(12, QFont::Normal));
    m_exportFolder->setMaximumWidth(260);
    m_secondaryLabels.push_back(m_exportFolder);
    row->addWidget(m_exportFolder);
    if (m_services.chooseFolder) {
        auto* choose = new SettingsPillButton(QStringLiteral("Choose…"), value);
        connect(choose, &QAbstractButton::clicked, this, [this] { chooseExportFolder(); });
        m_chooseFolder = choose;
        row->addWidget(choose);
    }
    formOf(form)->addRow(labelledRow(QStringLiteral("Save to"), {}, value, m_primaryLabels, m_secondaryLabels));

    m_format = new NotchChoice({QStringLiteral("PNG"), QStringLiteral("JPG")});
    m_format->setReduceMotion(m_services.reduceMotion);
    m_format->setAccessibleName(QStringLiteral("Format"));
    m_format->onSelect = [this](int index) {
        write(m_services.defaults, exportFormat,
              index == 1 ? ScreenshotExportFormat::jpeg : ScreenshotExportFormat::png);
    };
    formOf(form)->addRow(labelledRow(QStringLiteral("Format"), {}, m_format, m_primaryLabels, m_secondaryLabels));
}

void NotchSettingsView::chooseExportFolder() {
    // A notch sheet is taken down while the folder dialog is up and built anew afterwards, so
    // the steps hold what they need themselves, never this view.
    auto run = [&defaults = m_services.defaults, choose = m_services.chooseFolder,
                defaultFolder = m_services.defaultExportDirectory] {
        const std::optional<std::string> stored = read(defaults, exportDirectoryPath);
        const fs::path start = stored && !stored->empty() ? fs::path(*stored)
                               : defaultFolder                  ? defaultFolder()
                                                                : fs::path();
        const std::optional<fs::path> chosen = choose(start);
        if (!chosen || chosen->empty()) return;
        write(defaults, exportDirectoryPath, chosen->string());
    };
    if (m_services.runWithNotchClosed) {
        m_services.runWithNotchClosed(std::move(run));
    } else {
        run();
    }
}

void NotchSettingsView::buildLookPage(QWidget* form) {
    auto* look = new QWidget;
    auto* column = new QVBoxLayout(look);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(12);

    auto* appearanceTitle = new QLabel(QStringLiteral("Appearance"), look);
    appearanceTitle->setFont(textFont(13, QFont::Normal));
    m_primaryLabels.push_back(appearanceTitle);
    column->addWidget(appearanceTitle);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(16);
    const std::pair<AppAppearance, const char*> appearances[] = {
        {AppAppearance::light, "Light"}, {AppAppearance::dark, "Dark"}, {AppAppearance::system, "Auto"}};
    for (const auto& [appearance, text] : appearances) {
        auto* swatch = new AppearanceSwatch(appearance);
        swatch->setFixedSize(84, 54);
        auto* tile = new SettingsChoiceTile(QString::fromUtf8(text), swatch, look);
        connect(tile, &QAbstractButton::clicked, this, [this, appearance] {
            if (m_services.setAppAppearance) {
                m_services.setAppAppearance(appearance);
            } else {
                write(m_services.defaults, appAppearance, appearance);
            }
        });
        m_appearanceTiles[appearance] = tile;
        swatches->addWidget(tile);
    }
    swatches->addStretch(1);
    column->addLayout(swatches);

    auto* iconHeader = new QVBoxLayout;
    iconHeader->setSpacing(2);
    auto* iconTitle = new QLabel(QStringLiteral("App icon"), look);
    iconTitle->setFont(textFont(13, QFont::Normal));
    m_primaryLabels.push_back(iconTitle);
    auto* iconDetail = new QLabel(QStringLiteral("Shown in the taskbar and the app switcher."), look);
    iconDetail->setFont(textFont(12, QFont::Normal));
    m_secondaryLabels.push_back(iconDetail);
    iconHeader->addWidget(iconTitle);
    iconHeader->addWidget(iconDetail);
    column->addLayout(iconHeader);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const std::pair<AppIconStyle, const char*> styles[] = {{AppIconStyle::classic, "Burst"},
                                                           {AppIconStyle::burstBlue, "Blue"},
                                                           {AppIconStyle::burstSunset, "Sunset"},
                                                           {AppIconStyle::burstNight, "Night"}};
    int columnIndex = 0;
    for (const auto& [style, text] : styles) {
        auto* picture = new QLabel;
        picture->setFixedSize(52, 52);
        picture->setScaledContents(true);
        if (m_services.iconImage) {
            const QImage image = m_services.iconImage(style);
            if (!image.isNull()) {
                picture->setPixmap(QPixmap::fromImage(
                    image.scaled(104, 104, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            }
        }
        auto* holder = new QWidget;
        holder->setFixedWidth(78);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(10, 4, 10, 4);
        holderLayout->addWidget(picture);
        auto* tile = new SettingsChoiceTile(QString::fromUtf8(text), holder, look);
        tile->setFixedWidth(84);
        connect(tile, &QAbstractButton::clicked, this, [this, style] {
            if (m_services.setAppIconStyle) {
                m_services.setAppIconStyle(style);
            } else {
                write(m_services.defaults, appIconStyle, style);
            }
        });
        m_iconTiles[style] = tile;
        grid->addWidget(tile, 0, columnIndex++, Qt::AlignLeft);
    }
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
    formOf(form)->addRow(look);
}

void NotchSettingsView::buildAppPage(QWidget* form) {
    if (m_services.loginItemStatus && m_services.setLoginItem) {
        auto* loginColumn = new QWidget;
        auto* loginLayout = new QVBoxLayout(loginColumn);
        loginLayout->setContentsMargins(0, 0, 0, 0);
        loginLayout->setSpacing(4);
        m_loginRow = new SettingsSwitchRow({"Open at login"}, loginColumn);
        m_loginRow->onChange = [this](bool on) { setLaunchAtLogin(on); };
        // The page may be built long after the view was shown (its rail row clicked): the switch
        // starts from the autostart entry, not from off.
        refreshLaunchAtLogin();
        loginLayout->addWidget(m_loginRow);
        m_launchErrorLabel = new QLabel(loginColumn);
        m_launchErrorLabel->setFont(textFont(11, QFont::Normal));
        m_launchErrorLabel->setWordWrap(true);
        m_launchErrorLabel->hide();
        loginLayout->addWidget(m_launchErrorLabel);
        formOf(form)->addRow(loginColumn);
    }

    // This desktop's taskbar lists windows, not programs: Kestrel Capture is in it exactly while
    // one of its windows is open, which is what the setting promises then anyway, and with no
    // window open there is nothing to show. So the switch shows the stored choice and can't be
    // changed here.
    auto* dock = new SettingsSwitchRow(
        {"Show in taskbar", "This desktop's taskbar lists open windows only: Kestrel Capture is in it while one "
                            "of its windows is open. The tray icon stays either way."});
    dock->setEnabled(false);
    m_switches.emplace(std::string(showsDockIcon.key), dock);
    formOf(form)->addRow(dock);

    m_placement = new NotchChoice({QStringLiteral("Window"), QStringLiteral("Notch")});
    m_placement->setReduceMotion(m_services.reduceMotion);
    m_placement->setAccessibleName(QStringLiteral("Library and Settings open in"));
    m_placement->onSelect = [this](int index) {
        write(m_services.defaults, surfacePlacement, index == 1 ? SurfacePlacement::notch : SurfacePlacement::window);
    };
    formOf(form)->addRow(labelledRow(QStringLiteral("Library and Settings open in"),
                                     QStringLiteral("Where the taskbar icon and menus open them. The tray icon always "
                                                    "opens Home in the notch."),
                                     m_placement, m_primaryLabels, m_secondaryLabels));

    if (m_services.hasNotchedDisplay && m_services.hasNotchedDisplay()) {
        m_peekRow = new SettingsSwitchRow(
            {"Peek from the notch",
             "Rest the pointer on the notch for Capture, Record, your last capture, All Captures and Settings."});
        m_peekRow->onChange = [this](bool on) { write(m_services.defaults, notchPeek, on); };
        m_switches.emplace(std::string(notchPeek.key), m_peekRow);
        formOf(form)->addRow(m_peekRow);
    }

    if (m_services.resetDefaultLooks) {
        m_resetLooks = new SettingsPillButton(QStringLiteral("Reset"));
        connect(m_resetLooks, &QAbstractButton::clicked, this, [this] { resetLooks(); });
        formOf(form)->addRow(labelledRow(QStringLiteral("Default looks"),
                                         QStringLiteral("Background, Studio style and arrows go back to new. Saved "
                                                        "looks stay."),
                                         m_resetLooks, m_primaryLabels, m_secondaryLabels));
    }
}

void NotchSettingsView::resetLooks() {
    if (m_looksWereReset) return;
    m_services.resetDefaultLooks();
    m_looksWereReset = true;
    m_looksResetTimer.start();
    syncFromDefaults();
}

void NotchSettingsView::refreshLaunchAtLogin() {
    m_launchAtLogin = m_services.loginItemStatus && m_services.loginItemStatus() == LoginItemStatus::enabled;
    if (m_loginRow) m_loginRow->setOn(m_launchAtLogin);
}

void NotchSettingsView::setLaunchAtLogin(bool on) {
    m_launchError.reset();
    const LoginItemStatus status = m_services.loginItemStatus();
    const bool needed = on ? status != LoginItemStatus::enabled : status != LoginItemStatus::notRegistered;
    if (needed) {
        if (const std::optional<std::string> failure = m_services.setLoginItem(on)) {
            m_launchError = QString::fromStdString(*failure);
        }
    }
    refreshLaunchAtLogin();
    if (m_launchErrorLabel) {
        m_launchErrorLabel->setText(m_launchError.value_or(QString()));
        m_launchErrorLabel->setVisible(m_launchError.has_value());
    }
}

void NotchSettingsView::refreshUpdateAvailability() {
    if (!m_updateButton) return;
    const bool canCheck = m_services.canCheckForUpdates && m_services.canCheckForUpdates();
    m_updateButton->setEnabled(canCheck);
    if (auto* text = qobject_cast<QLabel*>(m_updateButton)) {
        setTextColor(text, inkFor(this, canCheck ? 0.6 : 0.3));
    }
    m_updateButton->update();
}

QString NotchSettingsView::productLine() const {
    return QStringLiteral("Kestrel Capture ") + QString::fromStdString(m_services.shortVersion.value_or("0"));
}

QString NotchSettingsView::versionLine() const {
    return QStringLiteral("Version %1 (%2)")
        .arg(QString::fromStdString(m_services.shortVersion.value_or("0")),
             QString::fromStdString(m_services.buildVersion.value_or("0")));
}

void NotchSettingsView::syncFromDefaults() {
    const platform::Defaults& defaults = m_services.defaults;
    fillAfterCapturePickers();
    for (const BoolSetting* setting :
         {&playSounds, &captureWindowShadow, &recordingShowsOwnControls, &showsDockIcon, &notchPeek}) {
        if (SettingsSwitchRow* row = switchRow(setting->key)) row->setOn(read(defaults, *setting));
    }
    if (m_exportFolder) {
        const std::optional<std::string> stored = read(defaults, exportDirectoryPath);
        const fs::path folder = stored && !stored->empty() ? fs::path(*stored)
                                : m_services.defaultExportDirectory ? m_services.defaultExportDirectory()
                                                                    : fs::path();
        const QString shown = displayPath(folder, QDir::homePath().toStdString());
        m_exportFolder->setToolTip(shown);
        m_exportFolder->setText(
            m_exportFolder->fontMetrics().elidedText(shown, Qt::ElideMiddle, m_exportFolder->maximumWidth()));
    }
    if (m_format) {
        // Only "jpeg" shows JPG; anything else (a stored "heic" too) shows PNG and stays stored.
        const std::optional<std::string> raw = defaults.string(exportFormat.key);
        m_format->setSelectedIndex(raw && *raw == "jpeg" ? 1 : 0);
    }
    const AppAppearance appearance = read(defaults, appAppearance);
    for (auto& [tileAppearance, tile] : m_appearanceTiles) tile->setSelected(tileAppearance == appearance);
    const AppIconStyle style = read(defaults, appIconStyle);
    for (auto& [tileStyle, tile] : m_iconTiles) tile->setSelected(tileStyle == style);
    if (m_placement) {
        m_placement->setSelectedIndex(read(defaults, surfacePlacement) == SurfacePlacement::notch ? 1 : 0);
    }
    if (m_resetLooks) {
        m_resetLooks->setText(m_looksWereReset ? QStringLiteral("Done") : QStringLiteral("Reset"));
        m_resetLooks->setEnabled(!m_looksWereReset);
        m_resetLooks->updateGeometry();
    }
    if (m_launchErrorLabel) {
        m_launchErrorLabel->setText(m_launchError.value_or(QString()));
        m_launchErrorLabel->setVisible(m_launchError.has_value());
    }
}

void NotchSettingsView::applyColors() {
    const ui::Appearance look = ui::appearanceFor(this);
    for (QLabel* label : m_primaryLabels) setTextColor(label, ui::tokens::textPrimary.resolve(look));
    for (QLabel* label : m_secondaryLabels) setTextColor(label, ui::tokens::textSecondary.resolve(look));
    for (auto& [section, page] : m_pages) {
        if (auto* titleLabel = page->findChild<QLabel*>(QStringLiteral("pageTitle"))) {
            setTextColor(titleLabel, inkFor(this, 1.0));
        }
        if (auto* summaryLabel = page->findChild<QLabel*>(QStringLiteral("pageSummary"))) {
            setTextColor(summaryLabel, inkFor(this, 0.55));
        }
    }
    if (m_launchErrorLabel) setTextColor(m_launchErrorLabel, ui::tokens::danger.resolve(look));
    if (m_uploadGroup) m_uploadGroup->applyColors();
    if (m_productLabel) setTextColor(m_productLabel, inkFor(this, 0.38));
    if (auto* divider = findChild<QWidget*>(QStringLiteral("railDivider"))) {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, inkFor(this, 0.08));
        divider->setPalette(palette);
    }
    for (QComboBox* picker : {m_afterScreenshot, m_afterRecording}) {
        if (!picker) continue;
        // The list drops down in a window of its own: its surface is set with its text, so the
        // choices read on it whatever the desktop's palette is.
        picker->setStyleSheet(QStringLiteral("QComboBox { color: %1; background: %2; border: 0.5px solid %3;"
                                             " border-radius: 6px; padding: 2px 8px; }"
                                             " QComboBox QAbstractItemView { color: %1; background: %4;"
                                             " selection-color: %5; selection-background-color: %6;"
                                             " border: 0.5px solid %3; outline: 0; }")
                                  .arg(ui::tokens::textPrimary.resolve(look).name(QColor::HexArgb),
                                       inkFor(this, 0.07).name(QColor::HexArgb),
                                       inkFor(this, 0.10).name(QColor::HexArgb),
                                       ui::tokens::cardBackground.resolve(look).name(QColor::HexArgb),
                                       ui::tokens::onAccent.resolve(look).name(QColor::HexArgb),
                                       ui::tokens::accent.resolve(look).name(QColor::HexArgb)));
    }
    refreshUpdateAvailability();
    update();
}

void NotchSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLaunchAtLogin();
    syncFromDefaults();
    applyColors();
    // Layout is settled once shown: the highlight starts on the current row.
    QTimer::singleShot(0, this, [this] {
        if (m_railHighlightLayer) moveRailHighlight(false);
    });
}

void NotchSettingsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyColors();
    QWidget::changeEvent(event);
}

bool NotchSettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_updateButton && event->type() == QEvent::MouseButtonRelease && m_updateButton->isEnabled()) {
        m_services.checkForUpdates();
        return true;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        if (m_railRows.contains(m_section) && watched == m_railRows.at(m_section) && !m_highlightTick.isActive()) {
            moveRailHighlight(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace settings
