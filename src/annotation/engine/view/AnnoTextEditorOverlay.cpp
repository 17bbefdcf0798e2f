#include "annotation/engine/view/AnnoTextEditorOverlay.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/engine/AnnoColor.h"
#include "annotation/engine/Geometry2d.h"
#include "annotation/engine/QtTextMeasurer.h"

namespace annotation {

namespace {

constexpr double kLineFactor = 1.35;

Qt::Alignment alignmentOf(TextAlign align) {
    switch (align) {
        case TextAlign::middle: return Qt::AlignHCenter;
        case TextAlign::end: return Qt::AlignRight;
        default: return Qt::AlignLeft;
    }
}

// The editable text without the dashed frame Qt draws around a focused text item: the canvas
// draws the frame of the edited text.
class PlainTextItem final : public QGraphicsTextItem {
public:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override {
        QStyleOptionGraphicsItem plain(*option);
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QGraphicsTextItem::paint(painter, &plain, widget);
    }
};

}  // namespace

AnnoTextEditorOverlay::AnnoTextEditorOverlay(AnnoEditor& editor, AnnoShapeID shapeId,
                                             AnnoTextMetrics& metrics, QWidget* parent)
    : QGraphicsView(parent),
      m_editor(editor),
      m_shapeId(std::move(shapeId)),
      m_metrics(metrics),
      m_pageUnitDevice(1, 1, QImage::Format_ARGB32_Premultiplied) {
    const int dotsPerMeter = static_cast<int>(std::lround(72 / 0.0254));
    m_pageUnitDevice.setDotsPerMeterX(dotsPerMeter);
    m_pageUnitDevice.setDotsPerMeterY(dotsPerMeter);

    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet("background: transparent");
    setBackgroundBrush(Qt::NoBrush);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setFocusPolicy(Qt::StrongFocus);

    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    m_item = new PlainTextItem;
    m_item->setTextInteractionFlags(Qt::TextEditorInteraction);
    QTextDocument* document = m_item->document();
    document->setUndoRedoEnabled(false);  // the editor owns undo
    document->setDocumentMargin(0);
    document->documentLayout()->setPaintDevice(&m_pageUnitDevice);
    scene->addItem(m_item);
    connect(document, &QTextDocument::contentsChanged, this, [this] { textChanged(); });
    connect(scene, &QGraphicsScene::changed, this, [this] {
        if (m_drawnByHost) emit appearanceChanged();
    });
    if (parent) setGeometry(parent->rect());
}

void AnnoTextEditorOverlay::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(size())));
}

QFont AnnoTextEditorOverlay::textFont() const { return m_item->font(); }
QColor AnnoTextEditorOverlay::textColor() const { return m_item->defaultTextColor(); }

void AnnoTextEditorOverlay::loadText() {
    const std::optional<AnnoShape> shape = m_editor.document().shape(m_shapeId);
    const TextProps* props = shape ? shape->as<TextProps>() : nullptr;
    if (!props) return;
    m_syncing = true;
    m_item->setPlainText(QString::fromStdString(props->text));
    m_syncing = false;
    syncWithMark();
    QTextCursor cursor(m_item->document());
    cursor.movePosition(QTextCursor::End);
    m_item->setTextCursor(cursor);
}

void AnnoTextEditorOverlay::syncWithMark() {
    const std::optional<AnnoShape> shape = m_editor.document().shape(m_shapeId);
    const TextProps* props = shape ? shape->as<TextProps>() : nullptr;
    if (!props || m_syncing) return;
    m_syncing = true;

    const AnnoViewport& viewport = m_editor.viewport();
    const double zoom = viewport.imageFrame.w > 0 && viewport.imageWidth > 0
                            ? viewport.imageFrame.w / viewport.imageWidth
                            : 1.0;
    const double fontSize = std::max(props->fontSize * zoom, 1.0);
    TextProps zoomed = *props;
    zoomed.fontSize = fontSize;
    zoomed.w = props->w * zoom;
    QFont font = annoFont(zoomed, props->fontSize);
    font.setPointSizeF(fontSize);  // a point is a view point on the 72 dpi layout device
    font.setUnderline(props->isUnderline);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);  // no font smoothing

    QColor color;
    if (props->callout()) {
        color = isLightColor(props->swatch.red, props->swatch.green, props->swatch.blue)
                    ? QColor(Qt::black)
                    : QColor(Qt::white);
    } else {
        color = QColor::fromRgbF(static_cast<float>(props->swatch.red),
                                 static_cast<float>(props->swatch.green),
                                 static_cast<float>(props->swatch.blue),
                                 static_cast<float>(props->swatch.alpha));
    }
    m_lineHeight = kLineFactor * fontSize;

    m_item->setFont(font);
    m_item->setDefaultTextColor(color);
    QTextDocument* document = m_item->document();
    document->setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    option.setAlignment(alignmentOf(props->align));
    // As the drawn mark: a word too long for its line breaks inside, so the text keeps its lines.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);

    // One uniform style over the whole text.
    QTextCharFormat chars;
    chars.setFont(font);
    chars.setForeground(color);
    QTextBlockFormat block;
    block.setAlignment(alignmentOf(props->align));
    block.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(block);
    all.mergeCharFormat(chars);
    QTextCursor caret = m_item->textCursor();
    caret.setCharFormat(chars);
    caret.setBlockFormat(block);
    m_item->setTextCursor(caret);

    double baseWidth = 0;
    double baseHeight = 0;
    if (props->callout()) {
        const TextSize size = m_metrics.textSize(*props);
        baseWidth = size.width;
        baseHeight = size.height;
    } else {
        Geometry2dRef geometry = m_editor.document().geometry(m_shapeId);
        if (!geometry) geometry = m_editor.document().makeGeometry(*shape);
        if (geometry) {
            baseWidth = geometry->bounds().w;
            baseHeight = geometry->bounds().h;
        }
    }
    double width = std::max(zoom * baseWidth, 0.6 * fontSize);
    double height = std::max(zoom * baseHeight, kLineFactor * fontSize);
    if (props->autoSize) {
        m_item->setTextWidth(-1);
        const QSizeF used = document->size();
        const double usedWidth = std::ceil(document->idealWidth());
        m_item->setTextWidth(usedWidth + 2);
        width = std::max(width, usedWidth + 0.5 * fontSize);
        height = std::max(height, std::ceil(used.height()));
    } else {
        m_item->setTextWidth(width);
    }

    const QPointF origin(viewport.imageFrame.x + zoom * shape->x,
                         viewport.imageFrame.y + zoom * shape->y);
    m_frame = QRectF(origin, QSizeF(width, height));
    // The mark puts each baseline one descent above the bottom of its fixed-height line; the
    // document puts it elsewhere in the line. The text moves down by the difference, so that
    // it stays where it is when editing ends.
    double drop = 0;
    document->size();  // lays the text out
    if (const QTextLayout* layout = document->firstBlock().layout(); layout && layout->lineCount() > 0) {
        const QTextLine first = layout->lineAt(0);
        const double shown = layout->position().y() + first.y() + first.ascent();
        drop = (m_lineHeight - first.descent()) - shown;
    }
    const double degrees = shape->rotation * 180 / std::numbers::pi;
    m_item->setTransformOriginPoint(0, 0);
    m_item->setPos(origin + QTransform().rotate(degrees).map(QPointF(0, drop)));
    m_item->setRotation(degrees);
    m_syncing = false;
}

void AnnoTextEditorOverlay::placeCaret(std::optional<QPointF> at, int clickCount,
                                       bool extendsSelection) {
    if (at) {
        const QPointF local = m_item->mapFromScene(mapToScene(at->toPoint()) +
                                                   (*at - QPointF(at->toPoint())));
        QTextDocument* document = m_item->document();
        const int index =
            std::max(0, document->documentLayout()->hitTest(local, Qt::FuzzyHit));
        QTextCursor cursor(document);
        cursor.setPosition(index);
        if (clickCount == 2) {
            cursor.select(QTextCursor::WordUnderCursor);
        } else if (clickCount >= 3) {
            cursor.select(QTextCursor::Document);
        }
        if (extendsSelection) {
            const QTextCursor current = m_item->textCursor();
            const int start = std::min(current.selectionStart(), cursor.selectionStart());
            const int end = std::max(current.selectionEnd(), cursor.selectionEnd());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        m_item->setTextCursor(cursor);
    }
    setFocus(Qt::OtherFocusReason);
    scene()->setFocusItem(m_item);
}

void AnnoTextEditorOverlay::setDrawnByHost(bool drawn) {
    if (drawn == m_drawnByHost) return;
    m_drawnByHost = drawn;
    viewport()->update();
    emit appearanceChanged();
}

bool AnnoTextEditorOverlay::viewportEvent(QEvent* event) {
    if (m_drawnByHost && event->type() == QEvent::Paint) return true;  // the host draws it
    return QGraphicsView::viewportEvent(event);
}

void AnnoTextEditorOverlay::paintText(QPainter& painter) const {
    QStyleOptionGraphicsItem option;
    option.exposedRect = m_item->boundingRect();
    painter.save();
    painter.setTransform(m_item->sceneTransform(), true);
    m_item->paint(&painter, &option, nullptr);
    painter.restore();
}

QPolygonF AnnoTextEditorOverlay::caretOutline() const {
    const QTextCursor cursor = m_item->textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    if (!layout) return {};
    const int position = cursor.position() - block.position();
    const QTextLine line = layout->lineForTextPosition(position);
    if (!line.isValid()) return {};
    const QPointF origin = layout->position();
    const QRectF box(origin.x() + line.cursorToX(position), origin.y() + line.y(), 1,
                     line.height());
    return m_item->sceneTransform().map(QPolygonF(box));
}

void AnnoTextEditorOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_editor.endTextEditing();
        event->accept();
        return;
    }
    // A mark holds plain text: a paste brings the clipboard's text only, never its pictures,
    // tables or styles (a picture would come back as an object character in the mark).
    if (event->matches(QKeySequence::Paste)) {
        QTextCursor cursor = m_item->textCursor();
        cursor.insertText(QGuiApplication::clipboard()->text());
        m_item->setTextCursor(cursor);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void AnnoTextEditorOverlay::textChanged() {
    if (m_syncing) return;
    m_editor.setText(m_item->toPlainText().toStdString(), m_shapeId);
    syncWithMark();
}

}  // namespace annotation
