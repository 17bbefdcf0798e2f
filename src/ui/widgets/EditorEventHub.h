#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QMouseEvent;

namespace ui {

class EditorKeyLayer;

// Told of every mouse press of the application before it is delivered (left, right or any
// other button: the watcher picks). It can't stop the press.
class EditorPressWatcher {
public:
    virtual ~EditorPressWatcher() = default;
    // `receiver` is the widget the press was sent to.
    virtual void pressSeen(const QMouseEvent& event, QWidget* receiver) = 0;
};

// The editors' one application event filter. Key presses go to the key layers in order until
// one takes the key; mouse presses go to every press watcher and are never swallowed. An event
// that climbs to the parents passes the filter again and is handed out only once. A key sent
// into a widget that handles its own keys (ownKeysHandler) goes to that widget first and to the
// layers only when it climbs out of it unaccepted. Made on first use, main thread only.
class EditorEventHub : public QObject {
public:
    static EditorEventHub& shared();

    void addKeyLayer(EditorKeyLayer* layer);
    void removeKeyLayer(EditorKeyLayer* layer);
    void addPressWatcher(EditorPressWatcher* watcher);
    void removePressWatcher(EditorPressWatcher* watcher);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EditorEventHub(QObject* parent);
    bool offerKey(QEvent* event, QWidget* receiver);
    void showPress(const QMouseEvent& event, QWidget* receiver);

    std::vector<EditorKeyLayer*> m_layers;
    std::vector<EditorPressWatcher*> m_watchers;
    const QEvent* m_lastKey = nullptr;
    QPointer<QWidget> m_lastKeyReceiver;
    // The last key waits for this widget, which handles its own keys, to leave it.
    bool m_keyWaits = false;
    QPointer<QWidget> m_keyOwner;
    // A press climbing to the parents arrives as a new event with the same time and place.
    quint64 m_lastPressTime = 0;
    QPointF m_lastPressPosition;
    QPointer<QWidget> m_lastPressReceiver;
};

}  // namespace ui
