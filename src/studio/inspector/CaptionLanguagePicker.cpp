#include "studio/inspector/CaptionLanguagePicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <algorithm>

#include "platform/Defaults.h"
#include "studio/captions/CaptionLanguage.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

CaptionLanguagePicker::CaptionLanguagePicker(platform::Defaults& defaults,
                                             CaptionLanguageSource languages, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_source(std::move(languages)) {
    setToolTip(QStringLiteral("The language you speak in this recording"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel* title = ui::makeInspectorLabel("Language", this);
    title->setWordWrap(false);
    row->addWidget(title);
    row->addStretch(1);
    row->addSpacing(8);
    m_menu = new QComboBox(this);
    m_menu->setAccessibleName(QStringLiteral("Language"));
    m_menu->setMaximumWidth(190);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Focused by its click, the menu has the keys it uses before the Studio's.
    ui::setHandlesOwnKeys(*m_menu);
    row->addWidget(m_menu, 0, Qt::AlignRight | Qt::AlignVCenter);
    rebuildMenu();

    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        if (m_rebuilding) return;
        const QVariant value = m_menu->itemData(index);
        if (!value.isValid()) return;
        m_defaults.setString(CaptionLanguage::defaultsKey, value.toString().toStdString());
    });
    connect(&m_defaults, &platform::Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(CaptionLanguage::defaultsKey)) rebuildMenu();
    });
}

std::string CaptionLanguagePicker::identifier() const {
    return CaptionLanguage::stored(m_defaults).value_or("");
}

void CaptionLanguagePicker::choose(const std::string& identifier) {
    const int index = m_menu->findData(QString::fromStdString(identifier));
    if (index < 0) return;
    m_menu->setCurrentIndex(index);
    emit m_menu->activated(index);
}

void CaptionLanguagePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fetchLanguages();
}

void CaptionLanguagePicker::fetchLanguages() {
    if (!m_source) return;
    const int request = ++m_fetch;
    QPointer<CaptionLanguagePicker> self(this);
    m_source([self, request](std::vector<std::string> languages) {
        if (!self || request != self->m_fetch) return;
        self->m_languages = std::move(languages);
        self->rebuildMenu();
    });
}

void CaptionLanguagePicker::rebuildMenu() {
    m_rebuilding = true;
    m_menu->clear();
    m_menu->addItem(QString::fromLatin1(systemLanguageTitle), QString());
    if (!m_languages.empty()) m_menu->insertSeparator(m_menu->count());
    for (const std::string& language : m_languages) {
        m_menu->addItem(QString::fromStdString(CaptionLanguage::displayName(language)),
                        QString::fromStdString(language));
    }
    // A language stored earlier that is not offered now stays the choice until another is made.
    const std::string stored = identifier();
    if (!stored.empty() && std::ranges::find(m_languages, stored) == m_languages.end()) {
        m_menu->addItem(QString::fromStdString(CaptionLanguage::displayName(stored)),
                        QString::fromStdString(stored));
    }
    selectStored();
    m_rebuilding = false;
}

void CaptionLanguagePicker::selectStored() {
    const int index = m_menu->findData(QString::fromStdString(identifier()));
    m_menu->setCurrentIndex(std::max(index, 0));
}

}  // namespace studio
