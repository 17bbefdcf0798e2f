#include "annotation/editor/view/AnnotationLoadFailureView.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

namespace {

constexpr double kCornerRadius = 18;
constexpr double kShadowRadius = 14;

// The symbol on its disc.
class FailureSymbol : public QWidget {
public:
    explicit FailureSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(60, 62); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto appearance = ui::appearanceFor(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::tokens::controlFill.resolve(appearance));
        painter.drawEllipse(QRectF(0, 0, 60, 60));
        ui::paintSymbol(painter, "photo.badge.exclamationmark", QRectF(16, 16, 28, 28),
                        ui::tokens::textSecondary.resolve(appearance));
    }
};

}  // namespace

AnnotationLoadFailureView::AnnotationLoadFailureView(const std::string& message,
                                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32 + kShadowRadius, 28 + kShadowRadius, 32 + kShadowRadius,
                               28 + kShadowRadius);
    layout->setSpacing(12);

    auto* symbol = new FailureSymbol(this);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Couldn't open this screenshot"), this);
    title->setFont(ui::interfaceFont(14, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    m_message = new QLabel(QString::fromStdString(message), this);
    m_message->setFont(ui::interfaceFont(12, QFont::Normal));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    // Sized here rather than by the layout, which would take the label's own guess at a
    // wrapped width and height and cut its lines: as wide as the text, at most 320, and as tall
    // as the lines take at that width.
    const int width = std::min(320, m_message->fontMetrics().horizontalAdvance(m_message->text()) + 2);
    m_message->setFixedWidth(std::max(width, 1));
    m_message->setMinimumHeight(m_message->heightForWidth(m_message->width()));
    QPalette secondary = m_message->palette();
    secondary.setColor(QPalette::WindowText, ui::tokens::textSecondary.resolve(this));
    m_message->setPalette(secondary);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setMinimumHeight(28);
    layout->addSpacing(4);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_onClose) m_onClose();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_close, &QPushButton::click);
    setFocusPolicy(Qt::StrongFocus);
}

void AnnotationLoadFailureView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_close->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnnotationLoadFailureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadowRadius, kShadowRadius, -kShadowRadius,
                                                -kShadowRadius);
    ui::paintEditorSurface(painter, card, kCornerRadius, kShadowRadius, this);
}

}  // namespace annotation
