#include "app/CaptureHotkeySettingsSection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/HotkeyManager.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearanceFollower.h"

namespace app {

namespace {

using shortcuts::CaptureHotkeyAction;
using shortcuts::HotkeyShortcut;

constexpr CaptureHotkeyAction kActions[] = {CaptureHotkeyAction::capture};

// One key cap: a token on a rounded fill, at least 22 × 20, wider tokens inset by 6; its digits
// are of one width.
QLabel* keyCap(const QString& token, QWidget* parent) {
    auto* cap = new QLabel(token, parent);
    cap->setAlignment(Qt::AlignCenter);
    cap->setFont(ui::monospacedDigits(ui::interfaceFont(12, QFont::Medium)));
    cap->setMinimumSize(22, 20);
    const int inset = token.size() > 1 ? 6 : 0;
    cap->setContentsMargins(inset, 0, inset, 0);
    // The text in the primary ink of the surface the cap sits on, also once it is put on the
    // notch or the program switches.
    ui::followAppearance(cap, [cap] {
        cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(128, 128, 128, 46); border-radius: 5px; color: %1; }")
                               .arg(ui::tokens::textPrimary.resolve(cap).name()));
    });
    return cap;
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CaptureHotkeySettingsSection::CaptureHotkeySettingsSection(HotkeyManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_beep([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("captureHotkeySettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // One action: the row is simply "Shortcut".
    auto* label = new QLabel(std::size(kActions) == 1 ? QStringLiteral("Shortcut")
                                                      : fromUtf8(std::string(title(kActions[0]))),
                             this);
    row->addWidget(label);
    row->addStretch();
    m_keyCaps = new QWidget(this);
    auto* caps = new QHBoxLayout(m_keyCaps);
    caps->setContentsMargins(0, 0, 0, 0);
    caps->setSpacing(3);
    row->addWidget(m_keyCaps);
    m_pressKeys = new QLabel(QStringLiteral("Press keys…"), this);
    m_pressKeys->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    row->addWidget(m_pressKeys);
    m_change = new QPushButton(QStringLiteral("Change"), this);
    connect(m_change, &QPushButton::clicked, this, [this] { toggleRecording(CaptureHotkeyAction::capture); });
    row->addWidget(m_change);
    m_reset = new QToolButton(this);
    m_reset->setAutoRaise(true);
    m_reset->setIcon(QIcon(ui::symbolPixmap("arrow.counterclockwise", QSize(14, 14),
                                            palette().color(QPalette::WindowText), devicePixelRatioF())));
    m_reset->setToolTip("Back to " + fromUtf8(HotkeyShortcut::defaultShortcut().displayString()));
    connect(m_reset, &QToolButton::clicked, this,
            [this] { apply(HotkeyShortcut::defaultShortcut(), CaptureHotkeyAction::capture); });
    row->addWidget(m_reset);
    column->addLayout(row);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setFont(ui::fontSmall());
    ui::followAppearance(m_error, [this] {
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(ui::tokens::danger.resolve(m_error).name()));
    });
    column->addWidget(m_error);

    m_recorder.setBeep([this] { if (m_beep) m_beep(); });
    connect(&m_recorder, &ui::HotkeyShortcutRecorder::isRecordingChanged, this, &CaptureHotkeySettingsSection::updateRow);
    connect(&m_manager, &HotkeyManager::registrationErrorsChanged, this, &CaptureHotkeySettingsSection::updateRow);
    reloadShortcuts();
}

void CaptureHotkeySettingsSection::setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

void CaptureHotkeySettingsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadShortcuts();
}

void CaptureHotkeySettingsSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to end: the row stays as it is (a window being taken down hides its children,
    // and the row must not make new ones then).
    if (!m_recorder.isRecording() && !m_recordingAction) return;
    // Later key presses must reach the application again.
    m_recorder.stopRecording();
    m_recordingAction.reset();
    updateRow();
}

void CaptureHotkeySettingsSection::reloadShortcuts() {
    m_shortcuts[CaptureHotkeyAction::capture] = m_manager.currentShortcut();
    m_recorder.setOnShortcutRecorded([this](const HotkeyShortcut& shortcut) { handleRecorded(shortcut); });
    m_recorder.setOnCancel([this] {
        m_recordingAction.reset();
        updateRow();
    });
    updateRow();
}

bool CaptureHotkeySettingsSection::isRecording(CaptureHotkeyAction action) const {
    return m_recorder.isRecording() && m_recordingAction == action;
}

HotkeyShortcut CaptureHotkeySettingsSection::shownShortcut(CaptureHotkeyAction action) const {
    const auto found = m_shortcuts.find(action);
    return found == m_shortcuts.end() ? HotkeyShortcut::defaultShortcut() : found->second;
}

QString CaptureHotkeySettingsSection::shownText() const {
    if (isRecording(CaptureHotkeyAction::capture)) return m_pressKeys->text();
    return fromUtf8(shownShortcut(CaptureHotkeyAction::capture).displayString());
}

bool CaptureHotkeySettingsSection::isResetShown() const { return !m_reset->isHidden(); }

void CaptureHotkeySettingsSection::toggleRecording(CaptureHotkeyAction action) {
    m_errorMessage.reset();
    if (isRecording(action)) {
        m_recorder.stopRecording();
        m_recordingAction.reset();
    } else {
        m_recordingAction = action;
        m_recorder.startRecording();
    }
    updateRow();
}

void CaptureHotkeySettingsSection::handleRecorded(const HotkeyShortcut& shortcut) {
    if (!m_recordingAction) return;
    apply(shortcut, *m_recordingAction);
}

void CaptureHotkeySettingsSection::apply(const HotkeyShortcut& shortcut, CaptureHotkeyAction action) {
    if (auto changed = m_manager.setCaptureShortcut(shortcut)) {
        m_shortcuts[action] = shortcut;
        m_errorMessage.reset();
    } else {
        m_errorMessage = fromUtf8(changed.error().localizedDescription) +
                         QStringLiteral(" Your previous shortcut has been kept.");
        if (m_beep) m_beep();
    }
    m_recordingAction.reset();
    updateRow();
}

std::optional<QString> CaptureHotkeySettingsSection::errorText() const {
    if (m_errorMessage) return m_errorMessage;
    QStringList lines;
    for (const auto action : kActions) {
        const auto found = m_manager.registrationErrors().find(action);
        if (found == m_manager.registrationErrors().end()) continue;
        lines << fromUtf8(std::string(title(action))) + ": " + fromUtf8(found->second);
    }
    if (lines.isEmpty()) return std::nullopt;
    return lines.join('\n');
}

void CaptureHotkeySettingsSection::updateRow() {
    const bool recording = isRecording(CaptureHotkeyAction::capture);
    auto* caps = m_keyCaps->layout();
    while (auto* item = caps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const HotkeyShortcut shown = shownShortcut(CaptureHotkeyAction::capture);
    for (const auto& token : shown.displayTokens()) caps->addWidget(keyCap(fromUtf8(token), m_keyCaps));
    m_keyCaps->setAccessibleName(fromUtf8(shown.displayString()));
    m_keyCaps->setVisible(!recording);
    m_pressKeys->setVisible(recording);
    m_change->setText(recording ? QStringLiteral("Cancel") : QStringLiteral("Change"));
    m_reset->setVisible(!recording && m_shortcuts.contains(CaptureHotkeyAction::capture) &&
                        shown != HotkeyShortcut::defaultShortcut());
    const auto error = errorText();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

}  // namespace app
