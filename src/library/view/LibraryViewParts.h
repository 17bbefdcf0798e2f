#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include "ui/DesignTokens.h"

class QLabel;

namespace ui {
class EditorSpinner;
class AppearTransition;
class MotionAnimation;
class ShadowEffect;
class TextRoll;
}

namespace library {

class CaptureLibraryModel;

// The grid area's word when no card shows: a symbol in a faint circle, a title and a detail.
class LibraryEmptyState : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    void setContent(std::string title, std::string symbol, std::string detail);
    const std::string& title() const { return m_title; }
    const std::string& detail() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_title;
    std::string m_symbol;
    std::string m_detail;
};

// The toolbar's notice: the running operation, else an error with Dismiss, else the status.
class LibraryNoticePill : public QWidget {
    Q_OBJECT

public:
    explicit LibraryNoticePill(CaptureLibraryModel& model, QWidget* parent = nullptr);
    // What the model has to say now (the pill may still be showing what it said before).
    std::string text() const;
    // Whether the toolbar holds the notice slot: it gives way to the selection capsule, at once.
    void setPlaced(bool placed);
    // How each case comes in and goes out: growing from 0.92 about its centre as it fades in.
    ui::AppearTransition* presence() const { return m_presence; }
    // Its whole text's width; a crowded toolbar may give it less, down to a word or two.
    QSize sizeHint() const override { return {m_width, kHeight}; }
    QSize minimumSizeHint() const override { return {std::min(m_width, kNarrowest), kHeight}; }

    // The help shown at `pos`: "Dismiss" over an error's ✕ ("Cancel Upload" over an upload's),
    // the whole error elsewhere on it, else nothing.
    QString toolTipAt(QPointF pos) const;
    // The turning spinner beside an operation's title.
    ui::EditorSpinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Kind { none, operation, error, status };
    Kind kind() const;
    // The ✕ at the end: an error's, which dismisses it, or a running upload's, which stops it.
    bool hasCloseMark() const;
    void refit();

    static constexpr int kHeight = 24;
    static constexpr int kNarrowest = 96;
    CaptureLibraryModel& m_model;
    ui::AppearTransition* m_presence;
    // The case as it is drawn: on its way out the pill keeps what it said.
    struct Shown {
        Kind kind = Kind::none;
        QString text;
        bool closeMark = false;
    };
    Shown m_shown;
    bool m_placed = true;
    ui::EditorSpinner* m_spinner = nullptr;
    int m_width = 0;
};

// One button of the selection capsule: a symbol and, unless it is compact or has none, a title,
// in its tint, on a faint capsule that darkens under the pointer; its width follows the content.
// A screen reader hears its title, or its help when it shows none; the help is its tooltip,
// which the capsule shows below it.
class SelectionBarButton : public QAbstractButton {
    Q_OBJECT

public:
    SelectionBarButton(QString title, std::string symbol, std::function<QColor(ui::Appearance)> tint, QString help,
                       QWidget* parent = nullptr);
    // Whether the title shows; without it the button is its symbol alone.
    // A button without a title never shows one.
    void setTitleShown(bool shown);
    bool isTitleShown() const { return m_titleShown; }
    // Its width with or without its title: the content and 9 each side, or 7 for the symbol
    // alone.
    int widthFor(bool titled) const;
    QSize sizeHint() const override;
    const QString& help() const { return m_help; }
    bool isHovered() const { return m_hovered; }
    // The hover look as drawn, 0…1: it fades on the quick animation.
    double hoverAmount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateAccessibleName();
    double horizontalPadding() const;

    QString m_title;
    std::string m_symbol;
    std::function<QColor(ui::Appearance)> m_tint;
    QString m_help;
    bool m_titleShown = true;
    bool m_hovered = false;
    ui::MotionAnimation* m_hover = nullptr;
};

// Outside selection mode with two or more selected: "N selected", Copy, Export, Trash, ✕.
// Where the toolbar is short of room, Copy, Export and Trash keep their symbols and drop their
// titles (the tooltips still name them), so the capsule never runs under the buttons beside it.
class LibrarySelectionCapsule : public QWidget {
    Q_OBJECT

public:
    LibrarySelectionCapsule(std::function<void(int button)> pressed, QWidget* parent = nullptr);
    void setCount(int count);
    const QString& countText() const { return m_countText; }
    // The count as drawn, its digits rolling as it changes.
    ui::TextRoll& countRoll() const { return *m_countRoll; }
    enum Button { copy, exportItems, trash, collapse };
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the buttons show their symbols alone.
    bool isCompact() const { return width() < sizeHint().width(); }
    QRectF buttonRect(int button) const;
    static QString toolTip(int button);
    // Copy, Export, Trash and the ✕.
    SelectionBarButton* button(int button) const { return m_buttons.at(static_cast<std::size_t>(button)); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();
    double countWidth() const;
    int widthFor(bool titled) const;

    std::function<void(int)> m_pressed;
    QString m_countText;
    ui::TextRoll* m_countRoll;
    std::vector<SelectionBarButton*> m_buttons;
};

// The bar over the bottom of the grid in selection mode: the count or "Select captures",
// Select All, Copy, Export, Delete (dimmed while nothing is picked) and Done. Laid out from the
// widths of its words: where the bar is short of room Copy, Export and Delete keep their
// symbols and drop their titles (the tooltips still name them), then the count gives way.
class LibrarySelectionBar : public QWidget {
    Q_OBJECT

public:
    enum Button { selectAll, copy, exportItems, trash, done };
    LibrarySelectionBar(std::function<void(int button)> pressed, QWidget* parent = nullptr);
    void setCount(int count);
    const QString& countText() const { return m_countText; }
    ui::TextRoll& countRoll() const { return *m_countRoll; }
    // Empty for Select All where the bar has no room for it.
    QRectF buttonRect(int button) const;
    // Where the count is drawn; empty when the bar has no room for it.
    QRectF countRect() const { return layout().count; }
    // Whether Copy, Export and Delete show their symbols alone.
    bool isCompact() const { return layout().compact; }
    static QString toolTip(int button);
    // The button's words, as drawn and as a screen reader hears them.
    static QString buttonTitle(int button);
    // Whether a press does anything now.
    bool isButtonEnabled(int button) const;
    // Comes in from the bottom edge and leaves toward it, fading, eased out over 0.12 s (at once
    // under reduce motion or before its window shows); hidden once it has gone.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    ui::MotionAnimation* presence() const { return m_presence; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Layout {
        QRectF count;
        QRectF buttons[5];  // by Button
        bool compact = false;
    };
    Layout layout() const;
    std::function<void(int)> m_pressed;
    QString m_countText;
    ui::TextRoll* m_countRoll;
    int m_count = 0;
    bool m_shown = false;
    ui::ShadowEffect* m_shadow = nullptr;
    ui::MotionAnimation* m_presence = nullptr;
};

// The toolbar's Select/Done button: "Select" in regular ink at 80 % on a capsule of ink at 7 %,
// or, in selection mode, "Done" in semibold accent on nothing. Entering and leaving selection
// mode eases its look over 0.12 s: the colour and the capsule follow, the two words cross-fade
// and its width goes from one's to the other's (at once under reduce motion or off screen).
class LibrarySelectButton : public QPushButton {
    Q_OBJECT

public:
    explicit LibrarySelectButton(QWidget* parent = nullptr);
    void setSelecting(bool selecting);
    // 0 "Select" … 1 "Done", as drawn now.
    ui::MotionAnimation& look() const { return *m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::MotionAnimation* m_look;
};

// The dashed highlight laid over the Library while files are dragged over it.
class LibraryDropOverlay : public QWidget {
    Q_OBJECT

public:
    explicit LibraryDropOverlay(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace library
