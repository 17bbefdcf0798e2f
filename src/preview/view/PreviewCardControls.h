#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"
#include "preview/PreviewCardMotion.h"
#include "preview/ScreenshotPreviewStack.h"
#include "ui/widgets/HoverActionBar.h"

class QMenu;

namespace ui {
class MotionAnimation;
}

namespace preview {

using ui::HoverActionButton;

class CloudUploadLink;
class PreviewCards;

// The upload's progress as the card writes it: 0 % before the first report and for anything
// not above 0, at most 100 %, halves rounded away from zero ("13%" for 0.125).
std::string percentText(std::optional<double> progress);
// The upload bar's fill, 0…1 (none reads 0).
double uploadBarValue(std::optional<double> progress);

// Draws a symbol of the cards: the program's symbol drawings, plus the few glyphs only the
// cards use (pencil, link, ellipsis, arrow to a line, arrow in a circle), drawn here.
void paintCardSymbol(QPainter& painter, std::string_view name, const QRectF& rect,
                     const QColor& color, double strokeWidth);

// The round dismiss button in a card's top-left corner: a bold white symbol on a dark glassy
// circle that lightens while the pointer is over it.
class CardRoundButton final : public QAbstractButton {
    Q_OBJECT

public:
    CardRoundButton(std::string systemImage, const std::string& help, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_systemImage;
    ui::MotionAnimation* m_hover;  // 0 … 1, eased in and out with the pointer
};

// One entry of a card's overflow menu.
struct CardMenuEntry {
    std::string title;
    std::function<void()> handler;  // calls one stack or uploader operation
};

// The hover controls of the front card: the dismiss button in the top-left corner and the
// action bar along the bottom (Edit or Play, Save and the link button on pictures, a divider
// and More). Rebuilt from the card and the uploader's state each time it is shown or the
// upload state changes; the overflow menu reads that state when it opens. Main thread only.
class PreviewCardControls final : public QWidget {
    Q_OBJECT

public:
    PreviewCardControls(PreviewCards& cards, QWidget* parent = nullptr);

    // The card the controls act on; rebuilds the bar.
    void setItem(const ScreenshotPreviewItem& item);
    void setBarEnabled(bool enabled);
    // Rebuilds the bar's buttons from the current upload state.
    void rebuild();

    // The entries of the card's overflow menu, in order; an empty title is a separator.
    std::vector<CardMenuEntry> menuEntries() const;
    // Holds the card while its menu is open and gives it a fresh 8 seconds after.
    void popUpMenu();

    // The bar's buttons in order (tests and accessibility).
    std::vector<HoverActionButton*> barButtons() const;
    CardRoundButton* dismissButton() const { return m_dismiss; }

signals:
    // A menu is about to block in its own loop (the card view drops its hover then).
    void menuWillOpen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HoverActionButton* addButton(std::optional<std::string> title, std::string symbol, bool primary,
                                 const std::string& help, std::function<void()> action);
    void layoutBar();

    PreviewCards& m_cards;
    std::optional<ScreenshotPreviewItem> m_item;
    CardRoundButton* m_dismiss = nullptr;
    ui::HoverActionBar* m_bar = nullptr;
    std::vector<QWidget*> m_barItems;
};

}  // namespace preview
