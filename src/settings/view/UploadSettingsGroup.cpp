#include "settings/view/UploadSettingsGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "settings/view/NotchSettingsForm.h"
#include "settings/view/SettingsControls.h"
#include "ui/DesignTokens.h"

namespace settings {

using namespace form;

namespace {

QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(textFont(11, QFont::Normal));
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("uploadError"));
    label->hide();
    return label;
}

// A field with its buttons on one line and its refusal (or confirmation) under it.
QWidget* fieldColumn(QLineEdit* field, std::initializer_list<QWidget*> buttons, std::initializer_list<QLabel*> notes) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(field, 1);
    for (QWidget* button : buttons) line->addWidget(button);
    layout->addLayout(line);
    for (QLabel* note : notes) layout->addWidget(note);
    return column;
}

}  // namespace

UploadSettingsGroup::UploadSettingsGroup(UploadAccount account, QWidget* parent)
    : QWidget(parent), m_account(std::move(account)) {
    setObjectName(QStringLiteral("uploadGroup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(6);
    m_title = new QLabel(QStringLiteral("Upload"), this);
    m_title->setFont(textFont(13, QFont::DemiBold));
    m_title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(m_title);
    auto* group = new GroupedForm(this);
    column->addWidget(group);

    m_worker = new QLineEdit;
    m_worker->setObjectName(QStringLiteral("workerURL"));
    m_worker->setPlaceholderText(QStringLiteral("https://upload.example.com"));
    m_worker->setMinimumWidth(220);
    m_saveWorker = new SettingsPillButton(QStringLiteral("Save"));
    m_workerError = errorLabel(this);
    m_workerSaved = errorLabel(this);
    m_workerSaved->setObjectName(QStringLiteral("uploadSaved"));
    m_secondary.push_back(m_workerSaved);
    group->addRow(labelledRow(QStringLiteral("Worker URL"), QStringLiteral("Where uploads go; the link comes back from it."),
                              fieldColumn(m_worker, {m_saveWorker}, {m_workerError, m_workerSaved}), m_primary,
                              m_secondary));

    m_token = new QLineEdit;
    m_token->setObjectName(QStringLiteral("uploadToken"));
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setMinimumWidth(160);
    m_saveToken = new SettingsPillButton(QStringLiteral("Save"));
    m_removeToken = new SettingsPillButton(QStringLiteral("Remove"));
    m_tokenError = errorLabel(this);
    m_tokenStatus = new QLabel;
    m_tokenStatus->setFont(textFont(12, QFont::Normal));
    m_secondary.push_back(m_tokenStatus);
    auto* tokenValue = fieldColumn(m_token, {m_saveToken, m_removeToken}, {m_tokenError});
    static_cast<QVBoxLayout*>(tokenValue->layout())->insertWidget(0, m_tokenStatus);
    group->addRow(labelledRow(QStringLiteral("Upload token"), QStringLiteral("Kept in the system keyring, never shown."),
                              tokenValue, m_primary, m_secondary));

    connect(m_saveWorker, &QAbstractButton::clicked, this, [this] { saveWorker(); });
    connect(m_worker, &QLineEdit::returnPressed, this, [this] { saveWorker(); });
    // What was said about the saved address no longer holds once it is edited.
    connect(m_worker, &QLineEdit::textEdited, this, [this] {
        m_workerSaved->hide();
        showError(m_workerError, std::nullopt);
    });
    connect(m_saveToken, &QAbstractButton::clicked, this, [this] { saveToken(m_token->text().toStdString()); });
    connect(m_token, &QLineEdit::returnPressed, this, [this] { saveToken(m_token->text().toStdString()); });
    connect(m_removeToken, &QAbstractButton::clicked, this, [this] { saveToken(std::string()); });
    connect(m_token, &QLineEdit::textChanged, this, [this] { refresh(); });
    if (m_account.observe) m_account.observe(this, [this] { refresh(); });
    const std::string stored = m_account.workerURL ? m_account.workerURL() : std::string();
    m_worker->setText(QString::fromStdString(stored));
    if (m_account.checkWorkerURL) showError(m_workerError, m_account.checkWorkerURL(stored));
    refresh();
    applyColors();
}

void UploadSettingsGroup::refresh() {
    const bool hasToken = m_account.hasToken && m_account.hasToken();
    m_tokenStatus->setText(hasToken ? QStringLiteral("A token is saved.") : QStringLiteral("No token saved."));
    m_token->setPlaceholderText(hasToken ? QStringLiteral("Paste a new token") : QStringLiteral("Paste your token"));
    m_removeToken->setVisible(hasToken);
    m_saveToken->setEnabled(!m_saving && !m_token->text().trimmed().isEmpty());
    m_removeToken->setEnabled(!m_saving);
    if (!m_worker->hasFocus() && m_account.workerURL) {
        const QString stored = QString::fromStdString(m_account.workerURL());
        if (m_workerError->isHidden() && m_worker->text() != stored) m_worker->setText(stored);
    }
}

void UploadSettingsGroup::saveWorker() {
    if (!m_account.saveWorkerURL) return;
    const auto refused = m_account.saveWorkerURL(m_worker->text().toStdString());
    showError(m_workerError, refused);
    m_workerSaved->setText(m_worker->text().trimmed().isEmpty() ? QStringLiteral("Removed.") : QStringLiteral("Saved."));
    m_workerSaved->setVisible(!refused);
}

void UploadSettingsGroup::saveToken(const std::string& token) {
    if (!m_account.saveToken || m_saving) return;
    m_saving = true;
    refresh();
    QPointer<UploadSettingsGroup> self(this);
    m_account.saveToken(token, [self](std::optional<std::string> error) {
        if (!self) return;
        self->m_saving = false;
        // The typed token is dropped once it is in the keyring; a refused one stays to fix.
        if (!error) self->m_token->clear();
        self->showError(self->m_tokenError, error);
        self->refresh();
    });
}

void UploadSettingsGroup::showError(QLabel* label, const std::optional<std::string>& error) {
    label->setText(error ? QString::fromStdString(*error) : QString());
    label->setVisible(error.has_value());
}

void UploadSettingsGroup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyColors();
    QWidget::changeEvent(event);
}

void UploadSettingsGroup::applyColors() {
    const ui::Appearance look = ui::appearanceFor(this);
    setTextColor(m_title, inkFor(this, 0.72));
    for (QLabel* label : m_primary) setTextColor(label, ui::tokens::textPrimary.resolve(look));
    for (QLabel* label : m_secondary) setTextColor(label, ui::tokens::textSecondary.resolve(look));
    for (QLabel* label : {m_workerError, m_tokenError}) setTextColor(label, ui::tokens::danger.resolve(look));
    const QString style = QStringLiteral("QLineEdit { color: %1; background: %2; border: 0.5px solid %3;"
                                         " border-radius: 6px; padding: 3px 8px; }")
                              .arg(ui::tokens::textPrimary.resolve(look).name(QColor::HexArgb),
                                   inkFor(this, 0.07).name(QColor::HexArgb), inkFor(this, 0.14).name(QColor::HexArgb));
    m_worker->setStyleSheet(style);
    m_token->setStyleSheet(style);
}

}  // namespace settings
