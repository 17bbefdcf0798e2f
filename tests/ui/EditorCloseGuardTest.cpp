#include "ui/widgets/EditorCloseGuard.h"

#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

namespace ui {
namespace {

using Decision = EditorCloseGuard::Decision;

class EditorCloseGuardTest : public testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle("Editor[*]");
        m_window->show();
        m_guard.hasUnsavedChanges = [this] { return m_unsaved; };
        m_guard.canClose = [this] { return m_canClose; };
        m_guard.projectName = [] { return std::string("shot.png"); };
        m_guard.onDecision = [this](Decision decision, std::function<void()> proceed) {
            m_decisions.push_back(decision);
            if (m_proceeds) proceed();
        };
        m_guard.attach(m_window.get());
    }

    // Answers the alert that is up with the button titled `title`.
    void answer(const QString& title) {
        QMessageBox* alert = m_guard.alert();
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }

    QApplication& m_app = testing_support::ensureApplication();
    std::unique_ptr<QWidget> m_window;
    EditorCloseGuard m_guard;
    bool m_unsaved = false;
    bool m_canClose = true;
    bool m_proceeds = true;
    std::vector<Decision> m_decisions;
};

TEST_F(EditorCloseGuardTest, ClosesAtOnceWithoutUnsavedEdits) {
    EXPECT_TRUE(m_window->close());
    EXPECT_EQ(m_guard.alert(), nullptr);
    // The closed window gave the hooks back.
    EXPECT_FALSE(m_guard.hasUnsavedChanges());
    EXPECT_EQ(m_guard.attachedWindow(), nullptr);
}

TEST_F(EditorCloseGuardTest, NeitherClosesNorAsksWhileTheOwnerSaysItCannotClose) {
    m_unsaved = true;
    m_canClose = false;
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_guard.alert(), nullptr);
}

TEST_F(EditorCloseGuardTest, AsksOnceAndCancelLeavesTheWindowToAskAgain) {
    m_unsaved = true;
    EXPECT_FALSE(m_window->close());
    QMessageBox* first = m_guard.alert();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QString::fromUtf8("Keep your edits to \u201Cshot.png\u201D?"));
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    // A second close while the alert is up shows no second one.
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_guard.alert(), first);
    answer("Cancel");
    EXPECT_TRUE(m_decisions.empty());
    EXPECT_FALSE(m_guard.isPrompting());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_guard.isPrompting());
}

TEST_F(EditorCloseGuardTest, EscapeIsCancel) {
    m_unsaved = true;
    m_window->close();
    ASSERT_NE(m_guard.alert(), nullptr);
    EXPECT_EQ(m_guard.alert()->escapeButton()->text(), "Cancel");
    EXPECT_EQ(m_guard.alert()->defaultButton()->text(), "Save");
}

TEST_F(EditorCloseGuardTest, DecisionsReachTheOwnerAndItsCompletionCloses) {
    struct Case {
        const char* button;
        Decision decision;
    } const kCases[] = {{"Save", Decision::save}, {"Don't Save", Decision::discard}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.button);
        SetUp();
        m_decisions.clear();
        m_unsaved = true;
        m_window->close();
        answer(c.button);
        EXPECT_EQ(m_decisions, std::vector<Decision>{c.decision});
        EXPECT_FALSE(m_window->isVisible());
    }
}

TEST_F(EditorCloseGuardTest, AnOwnerThatNeverCompletesKeepsTheWindowAndAsksAgain) {
    m_unsaved = true;
    m_proceeds = false;
    m_window->close();
    answer("Save");
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_guard.isCloseApproved());
    m_window->close();
    EXPECT_TRUE(m_guard.isPrompting());
}

// With a "[*]" placeholder the title shows the mark; a title that says "Edited" by itself is
// left as it is, and neither prints a warning.
TEST_F(EditorCloseGuardTest, TheEditedMarkFollowsTheOwner) {
    static std::vector<QString> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings.push_back(message); });
    for (const QString title : {QStringLiteral("Editor[*]"), QStringLiteral("Recording - Edited")}) {
        SCOPED_TRACE(title.toStdString());
        m_window->setWindowTitle(title);
        m_unsaved = true;
        m_guard.refreshDocumentEdited();
        EXPECT_TRUE(m_window->isWindowModified());
        EXPECT_EQ(m_window->windowTitle(), title);
        m_unsaved = false;
        m_guard.refreshDocumentEdited();
        EXPECT_FALSE(m_window->isWindowModified());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty()) << warnings.front().toStdString();
}

TEST_F(EditorCloseGuardTest, AttachingAnotherWindowReleasesTheFirst) {
    QWidget other;
    other.show();
    m_guard.attach(&other);
    m_unsaved = true;
    EXPECT_TRUE(m_window->close());  // no longer guarded
    EXPECT_FALSE(other.close());
}

// Work the close would stop is asked about first, in its own alert that follows the work's
// progress: keeping it keeps the window; stopping it stops the work and the close goes on,
// through the question about the edits when there are some.
TEST_F(EditorCloseGuardTest, RunningWorkIsAskedAboutBeforeTheEdits) {
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "with edits" : "without edits");
        SetUp();
        m_unsaved = unsaved;
        int progress = 16;
        bool running = true;
        int stops = 0;
        m_guard.runningWork = [&]() -> std::optional<EditorCloseGuard::StopQuestion> {
            if (!running) return std::nullopt;
            return EditorCloseGuard::StopQuestion{"Stop the work?", std::to_string(progress) + "% done", "Stop", "Keep"};
        };
        m_guard.stopWork = [&] {
            ++stops;
            running = false;
        };

        EXPECT_FALSE(m_window->close());
        ASSERT_NE(m_guard.alert(), nullptr);
        EXPECT_EQ(m_guard.alert()->text(), "Stop the work?");
        EXPECT_EQ(m_guard.alert()->defaultButton()->text(), "Keep");
        EXPECT_EQ(m_guard.alert()->escapeButton()->text(), "Keep");
        progress = 42;
        m_guard.refreshRunningWork();
        EXPECT_EQ(m_guard.alert()->informativeText(), "42% done");
        answer("Keep");
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_EQ(stops, 0);
        EXPECT_TRUE(m_decisions.empty());

        EXPECT_FALSE(m_window->close());
        answer("Stop");
        EXPECT_EQ(stops, 1);
        if (unsaved) {
            EXPECT_TRUE(m_window->isVisible());
            ASSERT_NE(m_guard.alert(), nullptr);
            EXPECT_EQ(m_guard.alert()->text(), QString::fromUtf8("Keep your edits to \u201Cshot.png\u201D?"));
            answer("Don't Save");
            EXPECT_EQ(m_decisions, std::vector<Decision>{Decision::discard});
        }
        EXPECT_FALSE(m_window->isVisible());
    }
}

// Work that ends while its question is up takes the question away: the close goes on when
// nothing is lost any more, or the window stays to show how the work ended.
TEST_F(EditorCloseGuardTest, WorkEndingWhileAskedEndsTheQuestion) {
    using Ending = EditorCloseGuard::WorkEnding;
    for (const Ending ending : {Ending::closes, Ending::keepsWindow}) {
        SCOPED_TRACE(ending == Ending::closes ? "closes" : "keeps the window");
        SetUp();
        bool running = true;
        m_guard.runningWork = [&]() -> std::optional<EditorCloseGuard::StopQuestion> {
            if (!running) return std::nullopt;
            return EditorCloseGuard::StopQuestion{"Stop the work?", "", "Stop", "Keep"};
        };
        EXPECT_FALSE(m_window->close());
        ASSERT_NE(m_guard.alert(), nullptr);
        QPointer<QMessageBox> alert = m_guard.alert();
        running = false;
        m_guard.refreshRunningWork(ending);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!alert || !alert->isVisible());
        EXPECT_EQ(m_window->isVisible(), ending == Ending::keepsWindow);
        if (ending == Ending::keepsWindow) {
            EXPECT_FALSE(m_guard.isPrompting());
            EXPECT_TRUE(m_window->close()) << "a later close finds nothing to ask";
        }
    }
}

// A quit waits for the answer about running work as it does for the one about edits: a stop
// lets it go on, keeping the work calls it off.
TEST(EditorCloseGuardQuit, AQuitWaitsForTheAnswerAboutRunningWork) {
    testing_support::ensureApplication();
    for (const QString& answer : {QStringLiteral("Stop"), QStringLiteral("Keep")}) {
        SCOPED_TRACE(answer.toStdString());
        QWidget working;
        working.show();
        auto* guard = new EditorCloseGuard(&working);
        bool running = true;
        guard->runningWork = [&]() -> std::optional<EditorCloseGuard::StopQuestion> {
            if (!running) return std::nullopt;
            return EditorCloseGuard::StopQuestion{"Stop the work?", "", "Stop", "Keep"};
        };
        guard->stopWork = [&] { running = false; };
        guard->attach(&working);
        int resumed = 0;

        EXPECT_FALSE(EditorCloseGuard::closeGuardedWindows([&] { ++resumed; }));
        EXPECT_TRUE(working.isVisible());
        ASSERT_NE(guard->alert(), nullptr);
        for (QAbstractButton* button : guard->alert()->buttons())
            if (button->text() == answer) button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(working.isVisible(), answer == "Keep");
        EXPECT_EQ(resumed, answer == "Stop" ? 1 : 0);
    }
}

// A quit asks each editor window as its close button would: it goes on once the editor that
// asks has closed after its answer, and stops when the user cancels. Other windows are left to
// the quit itself.
TEST(EditorCloseGuardQuit, AQuitWaitsForTheEditorThatAsks) {
    testing_support::ensureApplication();
    for (const QString answer : {QStringLiteral("Don't Save"), QStringLiteral("Cancel")}) {
        SCOPED_TRACE(answer.toStdString());
        QWidget clean, edited, plain;
        for (QWidget* window : {&clean, &edited, &plain}) window->show();
        auto* cleanGuard = new EditorCloseGuard(&clean);
        cleanGuard->attach(&clean);
        auto* editedGuard = new EditorCloseGuard(&edited);
        bool unsaved = true;
        editedGuard->hasUnsavedChanges = [&] { return unsaved; };
        editedGuard->onDecision = [&](Decision, std::function<void()> proceed) {
            unsaved = false;
            proceed();
        };
        editedGuard->attach(&edited);
        int resumed = 0;

        EXPECT_FALSE(EditorCloseGuard::closeGuardedWindows([&] { ++resumed; }));
        EXPECT_FALSE(clean.isVisible());
        EXPECT_TRUE(edited.isVisible());
        EXPECT_TRUE(plain.isVisible());
        ASSERT_NE(editedGuard->alert(), nullptr);
        for (QAbstractButton* button : editedGuard->alert()->buttons())
            if (button->text() == answer) button->click();
        if (answer == "Cancel") {
            EXPECT_TRUE(edited.isVisible());
            // Closed later, after a second answer, it no longer ends the program.
            unsaved = false;
            edited.close();
        }
        EXPECT_FALSE(edited.isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(resumed, answer == "Cancel" ? 0 : 1);
        EXPECT_TRUE(EditorCloseGuard::closeGuardedWindows([&] { ++resumed; }));
        EXPECT_TRUE(plain.isVisible());
    }
}

// However often the quit is asked for while an editor asks, it goes on once, after the answer
// closed the window; a Cancel calls it off, and the next quit asks again. A save that failed
// leaves the window open, and a close the user makes of it later does not end the program.
TEST(EditorCloseGuardQuit, EveryQuitWaitsForTheAnswerToItsOwnQuestion) {
    testing_support::ensureApplication();
    QWidget window;
    auto* guard = new EditorCloseGuard(&window);
    bool unsaved = true;
    bool saves = true;
    // A closed window gives its hooks back: the owner sets them again when it opens.
    const auto guardWindow = [&] {
        window.show();
        guard->hasUnsavedChanges = [&] { return unsaved; };
        guard->onDecision = [&](Decision, std::function<void()> proceed) {
            if (!saves) return;
            unsaved = false;
            proceed();
        };
        guard->attach(&window);
    };
    guardWindow();
    const auto click = [&](const QString& title) {
        ASSERT_NE(guard->alert(), nullptr);
        for (QAbstractButton* button : guard->alert()->buttons())
            if (button->text() == title) button->click();
        QCoreApplication::processEvents();
    };
    std::vector<int> resumed;
    const auto quit = [&](int which) { return EditorCloseGuard::closeGuardedWindows([&, which] { resumed.push_back(which); }); };

    EXPECT_FALSE(quit(1));
    click("Cancel");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(quit(2));
    QMessageBox* asking = guard->alert();
    EXPECT_FALSE(quit(3));
    EXPECT_EQ(guard->alert(), asking) << "one question for every quit";
    saves = false;
    click("Save");
    EXPECT_TRUE(window.isVisible());
    unsaved = false;
    EXPECT_TRUE(window.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(resumed.empty());

    unsaved = true;
    saves = true;
    guardWindow();
    EXPECT_FALSE(quit(4));
    EXPECT_FALSE(quit(5));
    click("Save");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(resumed, std::vector<int>{5});
}

TEST(EditorCloseGuardTexts, AnEmptyNameLeavesTheQuotesTogether) {
    EXPECT_EQ(EditorCloseGuard::alertTitle(""), "Keep your edits to \u201C\u201D?");
}

TEST(EditorCloseGuardTexts, TheDetailNamesWhatTheWindowEdits) {
    using Subject = EditorCloseGuard::Subject;
    struct Case {
        bool offersDelete;
        Subject subject;
        const char* detail;
    } const kCases[] = {
        {true, Subject::recording, "The recording stays in your Library either way - only the edits you made here would go."},
        {false, Subject::recording, "Your edits since the last save would go. The recording stays in your Library either way."},
        {true, Subject::screenshot, "The screenshot stays in your Library either way - only the edits you made here would go."},
        {false, Subject::screenshot, "Your edits since the last save would go. The screenshot stays in your Library either way."},
    };
    for (const Case& c : kCases) EXPECT_EQ(EditorCloseGuard::alertDetail(c.offersDelete, c.subject), c.detail);
}

}  // namespace
}  // namespace ui
