#include "ui/widgets/LookNamePrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"

namespace ui {

namespace {

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0xA0 ||
           c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000 || c == 0x1680 || c == 0x202F ||
           c == 0x205F;
}

}  // namespace

std::optional<std::string> lookNameFromTyped(std::string_view typed) {
    const QString text = QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size()));
    const auto points = text.toUcs4();
    qsizetype first = 0, last = points.size();
    while (first < last && isBlank(points[first])) ++first;
    while (last > first && isBlank(points[last - 1])) --last;
    if (first == last) return std::nullopt;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.data()) + first, last - first).toStdString();
}

LookNamePrompt makeLookNamePrompt(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(QStringLiteral("Save Look"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);
    auto* message = new QLabel(QStringLiteral("Save Look"), dialog);
    message->setFont(interfaceFont(13, QFont::Bold));
    auto* info = new QLabel(QStringLiteral("Give this look a name to put it on another screenshot in one click."), dialog);
    info->setWordWrap(true);
    info->setFont(interfaceFont(12, QFont::Normal));
    auto* field = new QLineEdit(dialog);
    field->setPlaceholderText(QStringLiteral("My look"));
    field->setFixedSize(240, 24);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(message);
    column->addWidget(info);
    column->addWidget(field, 0, Qt::AlignHCenter);
    column->addWidget(buttons);
    field->setFocus(Qt::OtherFocusReason);
    return {dialog, field, save, cancel};
}

std::optional<std::string> promptForLookName(QWidget* parent) {
    const LookNamePrompt prompt = makeLookNamePrompt(parent);
    const bool saved = prompt.dialog->exec() == QDialog::Accepted;
    const std::string typed = prompt.field->text().toStdString();
    prompt.dialog->deleteLater();
    if (!saved) return std::nullopt;
    return lookNameFromTyped(typed);
}

}  // namespace ui
