#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

// The state an editor sidebar shares with the inspector content of its panel: the page open
// in the panel and the header accessory (the first one offered wins). Main thread only.
class InspectorPanelState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<std::string>& openPage() const { return m_openPage; }
    void setOpenPage(std::optional<std::string> page);
    // Takes the accessory of a group whose heading repeats the section; later ones are ignored.
    void offerHeaderAccessory(QWidget* accessory);
    QWidget* headerAccessory() const { return m_accessory; }
    void clearHeaderAccessory() { m_accessory = nullptr; }

signals:
    void openPageChanged();
    void headerAccessoryChanged();

private:
    std::optional<std::string> m_openPage;
    QPointer<QWidget> m_accessory;
};

// What an inspector container tells the controls it holds, handed down the widget tree at
// construction: the card and page placement, the sidebar section and its panel state.
struct InspectorContext {
    bool groupsAsCards = false;               // inside the sidebar's panel
    std::optional<std::string> sectionTitle;  // the sidebar section's title
    InspectorPanelState* panel = nullptr;     // the sidebar's open page and header accessory
    bool isInsidePage = false;                // inside an InspectorPage
    bool inCard = false;                      // inside an InspectorCard
    bool inGroupCard = false;                 // inside a group drawn as a card
};

}  // namespace ui
