#include "ui/widgets/Alerts.h"

#include <QMessageBox>
#include <QString>

namespace ui {

void presentAlert(AlertStyle style, const std::string& message, const std::string& informative) {
    QMessageBox alert;
    alert.setIcon(style == AlertStyle::warning ? QMessageBox::Warning : QMessageBox::Information);
    alert.setText(QString::fromStdString(message));
    alert.setInformativeText(QString::fromStdString(informative));
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert.activateWindow();
    alert.exec();
}

std::string failureAlertText(const std::optional<std::string>& detail, const std::string& description) {
    if (!detail) return description;
    return *detail + " " + description;
}

void presentFailureAlert(const std::string& title, const std::optional<std::string>& detail, const Failure& failure) {
    if (failure.isCancellation) return;
    presentAlert(AlertStyle::warning, title, failureAlertText(detail, failure.description));
}

}  // namespace ui
