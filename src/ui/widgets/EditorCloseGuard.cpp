#include "ui/widgets/EditorCloseGuard.h"

#include <cmath>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace ui {

EditorCloseGuard::EditorCloseGuard(QObject* parent) : QObject(parent) { resetHooks(); }

EditorCloseGuard::~EditorCloseGuard() { release(); }

void EditorCloseGuard::resetHooks() {
    hasUnsavedChanges = [] { return false; };
    canClose = [] { return true; };
    offersDelete = [] { return false; };
    projectName = [] { return std::string(); };
    onDecision = [](Decision, std::function<void()> proceed) { proceed(); };
    subject = Subject::recording;
    runningWork = {};
    stopWork = {};
}

void EditorCloseGuard::release() {
    if (m_window) m_window->removeEventFilter(this);
    m_window = nullptr;
    if (m_alert) m_alert->deleteLater();
    m_alert = nullptr;
}

void EditorCloseGuard::attach(QWidget* window) {
    if (!window) {
        detach();
        return;
    }
    if (window == m_window) return;
    release();
    m_isPrompting = false;
    m_isAskingAboutWork = false;
    m_isWorkStopApproved = false;
    m_isCloseApproved = false;
    m_window = window;
    window->installEventFilter(this);
}

void EditorCloseGuard::detach() {
    release();
    resetHooks();
    m_resumeQuit = {};
    m_isPrompting = false;
    m_isAskingAboutWork = false;
    m_isWorkStopApproved = false;
    m_isCloseApproved = false;
}

void EditorCloseGuard::refreshDocumentEdited() {
    if (!m_window) return;
    const bool edited = hasUnsavedChanges && hasUnsavedChanges();
    // A title with the "[*]" placeholder shows the mark there; a window that names its edited
    // state in its own title (the Studio's " - Edited") keeps the flag alone, which Qt would
    // otherwise warn about on standard error at every edit.
    if (m_window->windowTitle().contains(QStringLiteral("[*]"))) {
        m_window->setWindowModified(edited);
    } else {
        m_window->setAttribute(Qt::WA_WindowModified, edited);
    }
}

std::string EditorCloseGuard::alertTitle(const std::string& projectName) {
    return "Keep your edits to \u201C" + projectName + "\u201D?";
}

std::string EditorCloseGuard::alertDetail(bool offersDelete, Subject subject) {
    const std::string kept =
        std::string(subject == Subject::screenshot ? "The screenshot" : "The recording") +
        " stays in your Library either way";
    return offersDelete ? kept + " - only the edits you made here would go."
                        : "Your edits since the last save would go. " + kept + ".";
}

EditorCloseGuard::StopQuestion EditorCloseGuard::stopExportQuestion(double progress) {
    const double percent = progress * 100;
    const long long shown = std::isfinite(percent) ? std::llround(percent) : 0;
    return {.title = "Stop the export?",
            .detail = "The export is " + std::to_string(shown) +
                      "% done. Closing the window stops it, and no file is saved.",
            .stop = "Stop Export",
            .keep = "Keep Exporting"};
}

bool EditorCloseGuard::hasSomethingToKeep() const {
    return (hasUnsavedChanges && hasUnsavedChanges()) || (runningWork && runningWork());
}

bool EditorCloseGuard::shouldClose() {
    if (canClose && !canClose()) return false;
    if (m_isCloseApproved) return true;
    // The work first: stopping it is asked about before the edits are.
    if (!m_isWorkStopApproved && runningWork) {
        if (const auto question = runningWork()) {
            if (!m_isPrompting) {
                m_isPrompting = true;
                m_isAskingAboutWork = true;
                presentStopAlert(*question);
            }
            return false;
        }
    }
    if (!hasUnsavedChanges || !hasUnsavedChanges()) return true;
    if (!m_isPrompting) {
        m_isPrompting = true;
        presentAlert();
    }
    return false;
}

void EditorCloseGuard::presentAlert() {
    auto* alert = new QMessageBox(m_window);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowModality(Qt::WindowModal);
    alert->setText(QString::fromStdString(alertTitle(projectName ? projectName() : std::string())));
    alert->setInformativeText(QString::fromStdString(alertDetail(offersDelete && offersDelete(), subject)));
    QPushButton* save = alert->addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = alert->addButton(tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(save);
    alert->setEscapeButton(cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    QPointer<QWidget> window = m_window;
    connect(alert, &QMessageBox::finished, this, [this, alert, save, discard, window] {
        m_isPrompting = false;
        QAbstractButton* clicked = alert->clickedButton();
        std::optional<Decision> decision;
        if (clicked == save) decision = Decision::save;
        if (clicked == discard) decision = Decision::discard;
        if (!decision) {
            // The quit that asked, if one did, is called off with the close.
            m_resumeQuit = {};
            m_isWorkStopApproved = false;
            emit closeCancelled();
        }
        if (!decision || !onDecision) return;
        QPointer<EditorCloseGuard> self = this;
        onDecision(*decision, [self, window] {
            if (!self || !window) return;
            self->m_isCloseApproved = true;
            window->close();
        });
    });
    alert->open();
}

void EditorCloseGuard::presentStopAlert(const StopQuestion& question) {
    auto* alert = new QMessageBox(m_window);
    alert->setObjectName(QStringLiteral("stopWorkQuestion"));
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowModality(Qt::WindowModal);
    alert->setText(QString::fromStdString(question.title));
    alert->setInformativeText(QString::fromStdString(question.detail));
    QPushButton* stop = alert->addButton(QString::fromStdString(question.stop), QMessageBox::DestructiveRole);
    QPushButton* keep = alert->addButton(QString::fromStdString(question.keep), QMessageBox::RejectRole);
    // Nothing is lost by a Return or an Escape.
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert, stop] {
        // Withdrawn when the work ended by itself: refreshRunningWork went on from there.
        if (m_alert != alert || !m_isAskingAboutWork) return;
        m_isPrompting = false;
        m_isAskingAboutWork = false;
        if (alert->clickedButton() != stop) {
            m_resumeQuit = {};
            emit closeCancelled();
            return;
        }
        m_isWorkStopApproved = true;
        if (stopWork) stopWork();
        closeAgain();
    });
    alert->open();
}

void EditorCloseGuard::refreshRunningWork(WorkEnding ending) {
    if (!m_isAskingAboutWork || !m_alert) return;
    if (const auto question = runningWork ? runningWork() : std::nullopt) {
        m_alert->setText(QString::fromStdString(question->title));
        m_alert->setInformativeText(QString::fromStdString(question->detail));
        return;
    }
    QMessageBox* alert = m_alert;
    m_alert = nullptr;
    m_isPrompting = false;
    m_isAskingAboutWork = false;
    alert->done(QMessageBox::Cancel);
    if (ending == WorkEnding::closes) {
        // After the owner's report has run its course: the close may take the owner down.
        QTimer::singleShot(0, this, [this] { closeAgain(); });
        return;
    }
    m_resumeQuit = {};
    emit closeCancelled();
}

void EditorCloseGuard::closeAgain() {
    const QPointer<QWidget> window = m_window;
    if (!window) return;
    const QPointer<EditorCloseGuard> self = this;
    m_isClosingAgain = true;
    window->close();
    if (self) m_isClosingAgain = false;
}

bool EditorCloseGuard::closeGuardedWindows(std::function<void()> resume) {
    const auto guarded = [] {
        std::vector<std::pair<QWidget*, EditorCloseGuard*>> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            for (EditorCloseGuard* guard : window->findChildren<EditorCloseGuard*>()) {
                if (guard->attachedWindow() == window) found.emplace_back(window, guard);
            }
        }
        return found;
    };
    // The windows with nothing to keep go first, so one that asks is left on its own.
    for (const auto& [window, guard] : guarded()) {
        if (!guard->hasSomethingToKeep()) window->close();
    }
    for (const auto& [window, asking] : guarded()) {
        asking->m_isClosingForQuit = true;
        const bool closed = window->close();
        asking->m_isClosingForQuit = false;
        if (closed) continue;
        // The window asks (or can't close just now): the quit waits for its answer.
        asking->m_resumeQuit = std::move(resume);
        return false;
    }
    return true;
}

bool EditorCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        // A close asked for afresh (not the one an answer let go on) asks about the work again.
        const bool fresh = !m_isCloseApproved && !m_isPrompting && !m_isClosingAgain;
        if (fresh) m_isWorkStopApproved = false;
        // A close the user asks for by themselves once the question is over (not the quit,
        // nor the close its answer approved): no quit waits for it any more.
        if (fresh && !m_isClosingForQuit) m_resumeQuit = {};
        if (!shouldClose()) {
            event->ignore();
            return true;
        }
        // The window goes: give it back and forget the owner's hooks.
        auto resume = std::exchange(m_resumeQuit, {});
        detach();
        emit windowClosing();
        // After the window's own close has run to its end.
        if (resume) QTimer::singleShot(0, qApp, std::move(resume));
        return false;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
