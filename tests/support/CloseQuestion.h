#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"
#include "ui/widgets/EditorCloseGuard.h"

namespace testing_support {

// Clicks the button titled `title` of the question the editor's close guard puts up (about its
// edits or its running work), waiting for the question with a limit.
inline void answerCloseQuestion(ui::EditorCloseGuard& guard, const QString& title) {
    ASSERT_TRUE(processEventsUntil([&] { return guard.alert() != nullptr; })) << "no close question";
    for (QAbstractButton* button : guard.alert()->buttons()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    FAIL() << "no button " << title.toStdString();
}

}  // namespace testing_support
