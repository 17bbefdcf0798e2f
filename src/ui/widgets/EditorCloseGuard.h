#pragma once

#include <functional>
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
// and hands "Save" or "Don't Save" to the owner. It also keeps the window's edited mark
// (`setWindowModified`) in step. Knows nothing about documents: the owner's hooks answer.
// Main thread only.
class EditorCloseGuard : public QObject {
    Q_OBJECT

public:
    enum class Decision { save, discard, deleteProject, cancel };
    // What the window edits, as the alert names what the Library keeps whatever the answer.
    enum class Subject { recording, screenshot };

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

    // Guards `window` (null: detaches). The same window again changes nothing.
    void attach(QWidget* window);
    // Stops guarding and resets the hooks and flags.
    void detach();
    void refreshDocumentEdited();

    QWidget* attachedWindow() const { return m_window; }
    bool isPrompting() const { return m_isPrompting; }
    bool isCloseApproved() const { return m_isCloseApproved; }
    // The alert while one is up.
    QMessageBox* alert() const { return m_alert; }

    // The alert's texts.
    static std::string alertTitle(const std::string& projectName);
    static std::string alertDetail(bool offersDelete, Subject subject = Subject::recording);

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
    void presentAlert();

    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_alert;
    bool m_isPrompting = false;
    bool m_isCloseApproved = false;
    // Set while closeGuardedWindows asks the window to close.
    bool m_isClosingForQuit = false;
    // A quit waiting for this window to close after the user's answer.
    std::function<void()> m_resumeQuit;
};

}  // namespace ui
