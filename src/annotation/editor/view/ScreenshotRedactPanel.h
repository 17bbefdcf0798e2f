#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "annotation/editor/SmartRedaction.h"
#include "notch/NotchNotice.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QVBoxLayout;

namespace ui {
class EditorIconButton;
class EditorSpinner;
class EditorSwitch;
class InspectorCard;
class InspectorMenuRow;
class RichSlider;
class TextRoll;
}  // namespace ui

namespace annotation {

class AnnotationEditorModel;

// The texts of the Redact panel, from the model's numbers.
std::string redactStatusText(bool isSearching, bool isCurrent, std::int64_t found);
std::string redactHideTitle(std::int64_t hideCount);   // "Nothing to hide", "Hide 1 detail", "Hide 3 details"
std::string redactShowTitle(std::int64_t liveCovers);  // "Show 1 detail", "Show 2 details"
std::string redactNoticeTitle(std::int64_t placed);    // "Hid 1 detail", "Hid 2 details"
std::string_view title(SmartRedactionCover cover);     // "Blur", "Pixelate", "Black bar"

// One kind of private detail: its symbol and title, the number found (only for results of the
// picture shown, and above 0) and its hide switch. Counted rows with nothing found are faint.
class RedactKindRow : public QWidget {
    Q_OBJECT

public:
    RedactKindRow(SmartRedactionKind kind, QWidget* parent = nullptr);
    void set(std::int64_t count, bool isCounted, bool isOn);
    SmartRedactionKind kind() const { return m_kind; }
    ui::EditorSwitch* toggle() const { return m_switch; }
    QLabel* countLabel() const { return m_count; }
    double shownOpacity() const { return m_opacity; }

private:
    SmartRedactionKind m_kind;
    QLabel* m_count;
    ui::EditorSwitch* m_switch;
    double m_opacity = 1;
};

// The wide button under the cover settings: Hide (accent) or Show (soft), symbol and title.
class RedactCoverButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { hide, show };
    explicit RedactCoverButton(QWidget* parent = nullptr);
    // `hasDetails`: the Hide button has something to hide, so it is drawn in the accent.
    void set(Kind kind, const std::string& title, bool hasDetails = true);
    Kind buttonKind() const { return m_kind; }
    QSize sizeHint() const override { return {200, 38}; }
    // The Hide button with something to hide: white on the accent, casting an accent shadow
    // below itself; while a search runs it keeps that look, dimmed.
    bool isProminent() const { return m_prominent; }
    bool castsShadow() const { return m_prominent; }
    // The text as drawn, its digits rolling as they change.
    ui::TextRoll& title() const { return *m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind m_kind = Kind::hide;
    bool m_prominent = false;
    ui::TextRoll* m_title = nullptr;
};

// The Redact tab: looks for private details in the picture when first shown (and again for a
// new base picture), says what it found, lets the user choose the kinds to hide and the style
// of the covers, and puts covers on or takes them off. All state is the model's; each action
// tells the owner through `onEditorAction` first. Hiding posts a short notch notice.
class ScreenshotRedactPanel : public QWidget {
    Q_OBJECT

public:
    ScreenshotRedactPanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                          std::function<void(notch::NotchNotice)> showNotice, const ui::InspectorContext& context,
                          QWidget* parent = nullptr);

    // The found kinds in case order (none unless the results are the picture's).
    std::vector<SmartRedactionKind> foundKinds() const;
    // The covers the model placed that are still in the document.
    std::int64_t liveCoverCount() const;

    QLabel* statusLabel() const { return m_status; }
    ui::EditorSpinner* spinner() const { return m_spinner; }
    ui::EditorIconButton* refreshButton() const { return m_refresh; }
    const std::vector<RedactKindRow*>& foundRows() const { return m_foundRows; }
    const std::vector<RedactKindRow*>& kindRows() const { return m_kindRows; }
    ui::InspectorMenuRow* styleRow() const { return m_style; }
    ui::RichSlider* strengthSlider() const { return m_strength; }
    RedactCoverButton* coverButton() const { return m_cover; }

    void readAgain();
    void switchKind(SmartRedactionKind kind, bool hidden);
    void pickCover(SmartRedactionCover cover);
    // Hide and Show of the cover button.
    void hideCovers();
    void showCovers();

private:
    // When the picture has no current details, reads it; `pictureChanged` after a new base
    // picture.
    void lookOnShow(bool pictureChanged);
    void recover();
    void refresh();
    void rebuildFound();

    AnnotationEditorModel& m_model;
    std::function<void()> m_onEditorAction;
    std::function<void(notch::NotchNotice)> m_showNotice;
    QLabel* m_status;
    ui::EditorSpinner* m_spinner;
    ui::EditorIconButton* m_refresh;
    QWidget* m_foundHolder;
    QVBoxLayout* m_foundStack;
    ui::InspectorCard* m_foundCard = nullptr;
    ui::InspectorContext m_foundContext;
    std::vector<SmartRedactionKind> m_shownFound;
    std::vector<RedactKindRow*> m_foundRows;
    std::vector<RedactKindRow*> m_kindRows;
    ui::InspectorMenuRow* m_style;
    ui::RichSlider* m_strength;
    RedactCoverButton* m_cover;
};

}  // namespace annotation
