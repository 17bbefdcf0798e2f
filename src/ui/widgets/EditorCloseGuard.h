#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

// Asks before an editor window closes with unsaved edits. While attached it filters the
// window's close requests: it refuses while the owner says the window can't close, lets a
// close through once the owner has finished after a decision, and otherwise, with unsaved
// edits, puts a window-modal "Keep your edits to “…”?" alert on the window (one at a time)
// and hands "Save" or "Don't Save" to the owner. Work under way that the close would stop (an
// export) is asked about first, in an alert of its own. It also keeps the window's edited mark
// (`setWindowModified`) in step. Knows nothing about documents: the owner's hooks answer.
// Main thread only.
class EditorCloseGuard : public QObject {
    Q_OBJECT

public:
    enum class Decision { save, discard, deleteProject, cancel };
    // What the window edits, as the alert names what the Library keeps whatever the answer.
    enum class Subject { recording, screenshot };
    // The question before a close stops work under way: its title, its detail (how far the
    // work has come) and the titles of the answer that stops the work and the one that keeps it.
    struct StopQuestion {
        std::string title;
        std::string detail;
        std::string stop;
        std::string keep;
    };
    // What becomes of a close asked for while work ran, once that work has ended by itself.
    enum class WorkEnding {
        closes,       // nothing is lost any more: the close goes on
        keepsWindow,  // the window stays to show how the work ended
    };

    explicit EditorCloseGuard(QObject* parent = nullptr);
    ~EditorCloseGuard() override;

    // The owner's hooks; `detach` puts them back to these defaults.
    std::function<bool()> hasUnsavedChanges;
    std::function<bool()> canClose;
    std::function<bool()> offersDelete;
    std::function<std::string()> projectName;
    // Gets the choice and `proceed`, which approves the close and closes the window; an owner
    // that never calls it leaves the window open.
    std::function<void(Decision, std::function<void()> proceed)> onDecision;
    Subject subject = Subject::recording;
    // The question while work runs that the close would stop; none: no such work.
    std::function<std::optional<StopQuestion>()> runningWork;
    // Stops that work, when the user answers that the close may stop it.
    std::function<void()> stopWork;

    // Guards `window` (null: detaches). The same window again changes nothing.
    void attach(QWidget* window);
    // Stops guarding and resets the hooks and flags.
    void detach();
    void refreshDocumentEdited();
    // The owner's work moved on or ended: the question about it, while one is up, shows the new
    // detail, or goes once `runningWork` answers none, the close then going as `ending` says.
    void refreshRunningWork(WorkEnding ending = WorkEnding::closes);

    QWidget* attachedWindow() const { return m_window; }
    bool isPrompting() const { return m_isPrompting; }
    bool isCloseApproved() const { return m_isCloseApproved; }
    // The alert while one is up: the question about the edits or the one about the work.
    QMessageBox* alert() const { return m_alert; }

    // The alert's texts.
    static std::string alertTitle(const std::string& projectName);
    static std::string alertDetail(bool offersDelete, Subject subject = Subject::recording);
    // The question before a close stops an export that has come `progress` (0 to 1) of the way.
    static StopQuestion stopExportQuestion(double progress);

    // Before the program quits: asks every guarded top-level window to close, as its close
    // button would. True when all of them closed. Otherwise one of them is asking, and
    // `resume` is called once it has closed after the user's decision, so the quit can go on
    // from there. It is not called when the user cancels, nor when the window closes later by
    // the user's own doing (after a save that failed, say). A quit asked for again while the
    // window asks waits with the same question, and only the latest `resume` is called.
    static bool closeGuardedWindows(std::function<void()> resume);

signals:
    // The attached window closes (with the owner's approval, or with nothing to keep).
    void windowClosing();
    // The user cancelled the alert: the window stays open.
    void closeCancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetHooks();
    void release();
    bool shouldClose();
    bool hasSomethingToKeep() const;
    void presentAlert();
    void presentStopAlert(const StopQuestion& question);
    // The window's close again, after an answer or the end of the work let it go on.
    void closeAgain();

    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_alert;
    bool m_isPrompting = false;
    bool m_isCloseApproved = false;
    // The question about the work is up.
    bool m_isAskingAboutWork = false;
    // The user let the close stop the work; kept until the window closes or stays.
    bool m_isWorkStopApproved = false;
    // Set while the guard closes the window again itself, so a waiting quit stays waiting.
    bool m_isClosingAgain = false;
    // Set while closeGuardedWindows asks the window to close.
    bool m_isClosingForQuit = false;
    // A quit waiting for this window to close after the user's answer.
    std::function<void()> m_resumeQuit;
};

}  // namespace ui
