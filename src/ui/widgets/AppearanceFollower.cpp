#include "ui/widgets/AppearanceFollower.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Re-runs its widget's `apply` when the appearance the widget is drawn in has changed since
// the last run. A child of the widget, so it goes with it.
class AppearanceFollower final : public QObject {
public:
    AppearanceFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply)), m_applied(appearanceFor(widget)) {
        followers().push_back(this);
        widget->installEventFilter(this);
        m_apply();
    }

    ~AppearanceFollower() override { std::erase(followers(), this); }

    void refresh() {
        const Appearance now = appearanceFor(m_widget);
        if (now == m_applied) return;
        m_applied = now;
        m_apply();
    }

    // Every follower alive, in the order made. Main thread only.
    static std::vector<AppearanceFollower*>& followers() {
        static std::vector<AppearanceFollower*> all;
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A move under another window comes as a new parent (the widget itself) or a new
        // palette (its children, when the new window's palette differs).
        switch (event->type()) {
            case QEvent::ParentChange:
            case QEvent::PaletteChange:
            case QEvent::Show:
                if (watched == m_widget) refresh();
                break;
            default:
                break;
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_apply;
    Appearance m_applied;
};

}  // namespace

void switchAppAppearance(Appearance appearance) {
    setAppAppearance(appearance);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setPalette(applicationPalette(appearance));
    // A follower may make or remove widgets (and their followers) while it runs.
    std::vector<QPointer<AppearanceFollower>> followers;
    for (AppearanceFollower* follower : AppearanceFollower::followers()) followers.emplace_back(follower);
    for (const auto& follower : followers) {
        if (follower) follower->refresh();
    }
    // A style sheet keeps what it drew from the palette before (a scroll bar's track) until
    // it is applied again; views that paint tokens without a palette of their own repaint.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
    }
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

void followAppearance(QWidget* widget, std::function<void()> apply) {
    if (!widget || !apply) return;
    new AppearanceFollower(widget, std::move(apply));
}

void forceSurfaceAppearance(QWidget* surface, Appearance appearance) {
    if (!surface) return;
    forceAppearance(surface, appearance);
    surface->setPalette(applicationPalette(appearance));
}

}  // namespace ui
