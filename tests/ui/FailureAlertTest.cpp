#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"
#include "ui/widgets/Alerts.h"

namespace ui {
namespace {

TEST(FailureAlertTest, TheDetailComesFirstWithOneSpace) {
    EXPECT_EQ(failureAlertText("It's still in your Library.", "The file couldn't be written."),
              "It's still in your Library. The file couldn't be written.");
    EXPECT_EQ(failureAlertText(std::nullopt, "The file couldn't be written."), "The file couldn't be written.");
}

TEST(FailureAlertTest, AFailureShowsAWarningAndACancellationNothing) {
    testing_support::ensureApplication();
    int shown = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answers every alert that comes up, the way a user would.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++shown;
        title = box->text();
        text = box->informativeText();
        icon = box->icon();
        box->accept();
    });
    answer.start(10);
    presentFailureAlert("The recording could not be saved", "It's still in your Library.",
                        Failure{"Choose a longer trim range.", true});
    EXPECT_EQ(shown, 0);
    presentFailureAlert("The recording could not be saved", "It's still in your Library.",
                        Failure{"Choose a longer trim range."});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, "The recording could not be saved");
    EXPECT_EQ(text, "It's still in your Library. Choose a longer trim range.");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace ui
