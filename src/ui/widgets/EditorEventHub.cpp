#include "ui/widgets/EditorEventHub.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/widgets/EditorKeyMonitor.h"

namespace ui {

EditorEventHub& EditorEventHub::shared() {
    static auto* hub = new EditorEventHub(qApp);
    return *hub;
}

EditorEventHub::EditorEventHub(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

void EditorEventHub::addKeyLayer(EditorKeyLayer* layer) {
    m_layers.push_back(layer);
    std::stable_sort(m_layers.begin(), m_layers.end(),
                     [](EditorKeyLayer* a, EditorKeyLayer* b) { return a->order() < b->order(); });
}

void EditorEventHub::removeKeyLayer(EditorKeyLayer* layer) { std::erase(m_layers, layer); }

void EditorEventHub::addPressWatcher(EditorPressWatcher* watcher) {
    if (std::find(m_watchers.begin(), m_watchers.end(), watcher) == m_watchers.end()) m_watchers.push_back(watcher);
}

void EditorEventHub::removePressWatcher(EditorPressWatcher* watcher) { std::erase(m_watchers, watcher); }

bool EditorEventHub::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return offerKey(event, receiver);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        showPress(static_cast<const QMouseEvent&>(*event), receiver);
        return false;
    default:
        return false;
    }
}

bool EditorEventHub::offerKey(QEvent* event, QWidget* receiver) {
    // An unaccepted key climbs to the parents and passes this filter again: decide once, and
    // for a widget that handles its own keys, once the key has climbed out of it.
    const bool climbing = event == m_lastKey && m_lastKeyReceiver && receiver != m_lastKeyReceiver &&
                          receiver->isAncestorOf(m_lastKeyReceiver);
    if (climbing) {
        if (!m_keyWaits) return false;
        if (m_keyOwner && (receiver == m_keyOwner || m_keyOwner->isAncestorOf(receiver))) return false;
        m_keyWaits = false;
    } else {
        m_lastKey = event;
        m_lastKeyReceiver = receiver;
        m_keyOwner = ownKeysHandler(receiver);
        m_keyWaits = m_keyOwner != nullptr;
        if (m_keyWaits) return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    QWidget* sentTo = m_lastKeyReceiver ? m_lastKeyReceiver.data() : receiver;
    const std::vector<EditorKeyLayer*> layers = m_layers;
    for (EditorKeyLayer* layer : layers) {
        if (std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end()) continue;
        if (layer->offer(key, sentTo)) {
            event->accept();
            m_lastKey = nullptr;
            return true;
        }
    }
    return false;
}

void EditorEventHub::showPress(const QMouseEvent& event, QWidget* receiver) {
    if (m_lastPressReceiver && event.timestamp() == m_lastPressTime &&
        event.globalPosition() == m_lastPressPosition && receiver->isAncestorOf(m_lastPressReceiver))
        return;
    m_lastPressTime = event.timestamp();
    m_lastPressPosition = event.globalPosition();
    m_lastPressReceiver = receiver;
    // A watcher may remove itself or another one while it is told.
    const std::vector<EditorPressWatcher*> watchers = m_watchers;
    for (EditorPressWatcher* watcher : watchers) {
        if (std::find(m_watchers.begin(), m_watchers.end(), watcher) == m_watchers.end()) continue;
        watcher->pressSeen(event, receiver);
    }
}

}  // namespace ui
