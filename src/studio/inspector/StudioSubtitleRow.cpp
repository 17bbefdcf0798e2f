#include "studio/inspector/StudioSubtitleRow.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorFieldControls.h"

namespace studio {

namespace {

// The row's time: plain text with digits of one width, accent while the row is active.
class TimeButton : public QAbstractButton {
public:
    explicit TimeButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFont(ui::numberFont(10.5, QFont::Medium));
    }
    void setActive(bool active) {
        m_active = active;
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(QStringLiteral("00:00")) + 2, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(m_active ? ui::tokens::accent.resolve(this)
                          : ui::tokens::textSecondary.resolve(this));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text());
    }

private:
    bool m_active = false;
};

}  // namespace

StudioSubtitleRow::StudioSubtitleRow(RecordingStudioModel& model, RecordingSubtitleCue cue,
                                     bool isActive, QWidget* parent)
    : QWidget(parent), m_model(model), m_cue(std::move(cue)), m_isActive(isActive) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    m_time = new TimeButton(this);
    row->addWidget(m_time, 0, Qt::AlignTop);
    m_text = new QPlainTextEdit(this);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setPlaceholderText(QStringLiteral("Subtitle"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setTabChangesFocus(true);
    m_text->setFont(ui::inspectorFieldFont());
    m_text->document()->setDocumentMargin(0);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_text->setPlainText(QString::fromStdString(m_cue.text));
    m_text->installEventFilter(this);
    row->addWidget(m_text, 1);
    setAttribute(Qt::WA_Hover);

    connect(m_time, &QAbstractButton::clicked, this, [this] { m_model.seek(m_cue); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        fitTextHeight();
        const std::string text = m_text->toPlainText().toStdString();
        if (text == m_cue.text) return;
        m_cue.text = text;
        m_model.updateCueText(m_cue.id, text);
    });
    refreshTime();
    setActive(isActive);
    fitTextHeight();
}

void StudioSubtitleRow::setCue(RecordingSubtitleCue cue) {
    // The row's own typing is in `m_cue` already: a text that differs came from elsewhere (an
    // undo, a redo) and shows at once, also while the line is edited, or its next key would
    // write the old text back.
    const bool textChanged = cue.text != m_cue.text;
    m_cue = std::move(cue);
    if (textChanged) {
        const QSignalBlocker quiet(m_text);
        QTextCursor cursor = m_text->textCursor();
        const int at = cursor.position();
        m_text->setPlainText(QString::fromStdString(m_cue.text));
        cursor = m_text->textCursor();
        cursor.setPosition(std::min(at, static_cast<int>(m_text->document()->characterCount()) - 1));
        m_text->setTextCursor(cursor);
        fitTextHeight();
    }
    refreshTime();
}

void StudioSubtitleRow::setActive(bool active) {
    m_isActive = active;
    static_cast<TimeButton*>(m_time)->setActive(active);
    update();
}

bool StudioSubtitleRow::isEditing() const { return m_text->hasFocus(); }

void StudioSubtitleRow::refreshTime() {
    m_editorTime = captionEditorTime(m_model.clipTimeline(), m_cue.start, m_cue.end);
    m_time->setText(QString::fromStdString(captionTimeLabel(m_editorTime)));
    m_time->setEnabled(m_editorTime.has_value());
    m_time->setToolTip(m_editorTime ? QStringLiteral("Jump to this subtitle")
                                    : QStringLiteral("This subtitle's audio was cut out"));
    if (m_editorTime) {
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.5);
        setGraphicsEffect(dim);
    }
}

void StudioSubtitleRow::fitTextHeight() {
    const int width = std::max(40, m_text->viewport()->width());
    m_text->document()->setTextWidth(width);
    const int lines = std::max(1, static_cast<int>(std::ceil(m_text->document()->size().height())));
    const int height = lines * QFontMetrics(m_text->font()).lineSpacing() + 2;
    m_text->setFixedHeight(height);
}

void StudioSubtitleRow::paintEvent(QPaintEvent*) {
    if (!m_isActive) return;
    QPainter p(this);
    p.fillRect(rect(), ui::alpha(ui::tokens::accent.resolve(this), 0.14));
}

void StudioSubtitleRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_model.seek(m_cue);
    QWidget::mouseReleaseEvent(event);
}

void StudioSubtitleRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!m_model.isPlaying() && m_editorTime) m_model.setHoverPreviewTime(m_editorTime);
}

void StudioSubtitleRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!m_model.isPlaying() && m_editorTime && m_model.hoverPreviewTime() == m_editorTime) {
        m_model.setHoverPreviewTime(std::nullopt);
    }
}

bool StudioSubtitleRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text) {
        if (event->type() == QEvent::FocusIn) m_model.seek(m_cue);
        if (event->type() == QEvent::Resize) fitTextHeight();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace studio
