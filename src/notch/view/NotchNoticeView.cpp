#include "notch/view/NotchNoticeView.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "foundation/Clock.h"
#include "notch/view/NotchNoticeButton.h"
#include "notch/view/NotchPillButton.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace notch {

namespace {

constexpr int kBadgeSide = 32;
constexpr double kBadgeRadius = 9;
constexpr double kSymbolBox = 17;  // a semibold 14-point symbol
constexpr int kNoticeSideInset = 24;
constexpr int kBottomInset = 12;
constexpr int kLineInset = 34;
constexpr double kLineHeight = 2;
constexpr int kFrameInterval = 33;  // at most 30 redraws a second

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The tinted, rounded square behind the notice's symbol. Bounces its symbol once on `bounce`.
class NoticeBadge final : public QWidget {
public:
    NoticeBadge(std::string symbol, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_animation(new QVariantAnimation(this)) {
        setFixedSize(kBadgeSide, kBadgeSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation->setDuration(420);
        m_animation->setStartValue(1.0);
        m_animation->setKeyValueAt(0.35, 1.2);
        m_animation->setKeyValueAt(0.7, 0.96);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_scale = v.toDouble();
            update();
        });
    }

    void bounce() { m_animation->start(); }

    QColor tint() const { return noticeSymbolTint(m_symbol, ui::appearanceFor(this)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = this->tint();
        const QRectF bounds = QRectF(rect());

        QPainterPath square;
        square.addRoundedRect(bounds, kBadgeRadius, kBadgeRadius);
        QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
        fill.setColorAt(0, withAlpha(tint, 0.24));
        fill.setColorAt(1, withAlpha(tint, 0.10));
        painter.fillPath(square, fill);

        constexpr double rimWidth = 0.5;
        const QRectF rimRect = bounds.adjusted(rimWidth / 2, rimWidth / 2, -rimWidth / 2, -rimWidth / 2);
        painter.setPen(QPen(withAlpha(tint, 0.30), rimWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rimRect, kBadgeRadius - rimWidth / 2, kBadgeRadius - rimWidth / 2);

        painter.translate(bounds.center());
        painter.scale(m_scale, m_scale);
        const QRectF symbolRect(-kSymbolBox / 2, -kSymbolBox / 2, kSymbolBox, kSymbolBox);
        ui::paintSymbol(painter, m_symbol, symbolRect, tint, ui::kSymbolSemibold);
    }

private:
    std::string m_symbol;
    QVariantAnimation* m_animation;
    double m_scale = 1.0;
};

// The title (one line) and the optional detail (up to `detailLines`, cut at the end).
class NoticeText final : public QWidget {
public:
    NoticeText(QString title, std::optional<QString> detail, int detailLines, QWidget* parent)
        : QWidget(parent),
          m_title(std::move(title)),
          m_detail(std::move(detail)),
          m_detailLines(detailLines),
          m_titleFont(ui::interfaceFont(13, QFont::DemiBold)),
          m_detailFont(ui::interfaceFont(12, QFont::Normal)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override {
        const int width = std::max(QFontMetrics(m_titleFont).horizontalAdvance(m_title),
                                   m_detail ? QFontMetrics(m_detailFont).horizontalAdvance(*m_detail) : 0);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }

    void setWords(QString title, std::optional<QString> detail) {
        m_title = std::move(title);
        m_detail = std::move(detail);
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        int height = QFontMetrics(m_titleFont).height();
        if (m_detail) {
            const int lines = static_cast<int>(detailLines(width).size());
            height += kSpacing + lines * QFontMetrics(m_detailFont).height();
        }
        return height;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetrics titleMetrics(m_titleFont);
        painter.setFont(m_titleFont);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, titleMetrics.ascent()),
                         titleMetrics.elidedText(m_title, Qt::ElideRight, width()));
        if (!m_detail)
            return;
        const QFontMetrics detailMetrics(m_detailFont);
        painter.setFont(m_detailFont);
        painter.setPen(withAlpha(Qt::white, 0.58));
        double y = titleMetrics.height() + kSpacing + detailMetrics.ascent();
        for (const QString& line : detailLines(width())) {
            painter.drawText(QPointF(0, y), line);
            y += detailMetrics.height();
        }
    }

private:
    static constexpr int kSpacing = 2;

    // The detail broken into lines at `width`, the last kept line cut with an ellipsis when
    // the text goes on.
    std::vector<QString> detailLines(int width) const {
        std::vector<QString> lines;
        if (!m_detail)
            return lines;
        const QFontMetrics metrics(m_detailFont);
        if (m_detailLines <= 1 || width <= 0) {
            lines.push_back(metrics.elidedText(*m_detail, Qt::ElideRight, std::max(width, 0)));
            return lines;
        }
        QTextLayout layout(*m_detail, m_detailFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (static_cast<int>(lines.size()) == m_detailLines - 1) {
                lines.push_back(metrics.elidedText(m_detail->mid(line.textStart()).simplified(),
                                                   Qt::ElideRight, width));
                break;
            }
            lines.push_back(m_detail->mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (lines.empty())
            lines.emplace_back();
        return lines;
    }

public:
    std::vector<QString> shownDetailLines() const { return detailLines(width()); }

private:
    QString m_title;
    std::optional<QString> m_detail;
    int m_detailLines;
    QFont m_titleFont;
    QFont m_detailFont;
};

}  // namespace

QColor noticeSymbolTint(std::string_view symbol, ui::Appearance appearance) {
    struct Rule {
        std::string_view prefix;
        const ui::ColorToken* token;
    };
    static constexpr Rule kRules[] = {
        {"checkmark", &ui::tokens::accent},
        {"exclamationmark", &ui::tokens::danger},
        {"xmark", &ui::tokens::danger},
        {"lock", &ui::tokens::warning},
    };
    for (const Rule& rule : kRules) {
        if (startsWith(symbol, rule.prefix))
            return rule.token->resolve(appearance);
    }
    return withAlpha(Qt::white, 0.9);
}

NotchNoticeView::NotchNoticeView(NotchNotice notice, const NotchGeometry& geometry,
                                 DismissNotice dismiss, const foundation::Clock& clock,
                                 QWidget* parent)
    : QWidget(parent),
      m_notice(std::move(notice)),
      m_dismiss(std::move(dismiss)),
      m_clock(clock),
      m_countdownTimer(new QTimer(this)) {
    m_countdownTimer->setInterval(kFrameInterval);
    connect(m_countdownTimer, &QTimer::timeout, this, [this] {
        update();
        if (remaining() <= 0)
            m_countdownTimer->stop();
    });
    buildLayout(geometry);
}

void NotchNoticeView::buildLayout(const NotchGeometry& geometry) {
    const bool prompt = m_notice.isPrompt;
    const int top = geometry.hasHousing() ? static_cast<int>(std::ceil(geometry.notch.height())) + 8 : 12;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kNoticeSideInset, top, kNoticeSideInset, kBottomInset);
    column->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const Qt::Alignment rowAlignment = prompt ? Qt::AlignTop : Qt::AlignVCenter;

    m_badge = new NoticeBadge(m_notice.symbol, this);
    row->addWidget(m_badge, 0, rowAlignment);

    std::optional<QString> detail;
    if (m_notice.detail)
        detail = QString::fromStdString(*m_notice.detail);
    auto* text = new NoticeText(QString::fromStdString(m_notice.title), detail,
                                prompt ? 3 : std::clamp(m_notice.detailLines, 1, 2), this);
    m_text = text;
    row->addWidget(text, 1, rowAlignment);

    auto onDone = [this] { dismiss(); };
    if (prompt) {
        m_closeButton = new NotchPillButton("xmark", QStringLiteral("Dismiss"),
                                            ui::tokens::textPrimary.resolve(ui::Appearance::dark),
                                            std::nullopt, onDone, this);
        row->addWidget(m_closeButton, 0, rowAlignment);
    } else if (!m_notice.actions.empty()) {
        auto* button = new NotchNoticeButton(m_notice.actions.front(), onDone, this);
        m_actionButtons.push_back(button);
        row->addWidget(button, 0, rowAlignment);
    }
    column->addLayout(row);

    if (prompt) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addStretch(1);
        for (const NotchNotice::Action& action : m_notice.actions) {
            auto* button = new NotchNoticeButton(action, onDone, this);
            m_actionButtons.push_back(button);
            actions->addWidget(button, 0, Qt::AlignVCenter);
        }
        column->addLayout(actions);
    }
    column->addStretch(1);
}

void NotchNoticeView::reword(const NotchNotice& notice) {
    m_notice.title = notice.title;
    m_notice.detail = notice.detail;
    static_cast<NoticeText*>(m_text)->setWords(
        QString::fromStdString(m_notice.title),
        m_notice.detail ? std::optional(QString::fromStdString(*m_notice.detail)) : std::nullopt);
}

double NotchNoticeView::remaining() const {
    if (!hasCountdownLine() || !m_hasAppeared)
        return 1.0;
    const double duration = m_notice.duration->count();
    if (!(duration > 0))
        return 0.0;
    const double elapsed = m_clock.uptime() - m_appearedAt;
    return std::clamp(1.0 - elapsed / duration, 0.0, 1.0);
}

bool NotchNoticeView::hasCountdownLine() const {
    return m_notice.duration.has_value() && !m_notice.isPrompt;
}

std::vector<QString> NotchNoticeView::shownDetailLines() const {
    return static_cast<const NoticeText*>(m_text)->shownDetailLines();
}

std::vector<NotchNoticeButton*> NotchNoticeView::actionButtons() const {
    return m_actionButtons;
}

void NotchNoticeView::dismiss() {
    if (m_dismiss)
        m_dismiss(m_notice.id);
}

void NotchNoticeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    m_appearedAt = m_clock.uptime();
    static_cast<NoticeBadge*>(m_badge)->bounce();
    if (hasCountdownLine() && remaining() > 0)
        m_countdownTimer->start();
}

void NotchNoticeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The badge's shadow: its tint at 25 %, blurred by 6 points.
    const QColor tint = noticeSymbolTint(m_notice.symbol, ui::appearanceFor(this));
    ui::paintShadow(painter, QRectF(m_badge->geometry()), kBadgeRadius, ui::ShadowStyle{tint, 0.25, 6, {}});

    if (!hasCountdownLine())
        return;
    const double fraction = remaining();
    const double readerWidth = width() - 2.0 * kLineInset;
    const double lineWidth = std::max(0.0, readerWidth * fraction);
    if (lineWidth <= 0)
        return;
    const QRectF line(kLineInset + (readerWidth - lineWidth) / 2, height() - 1 - kLineHeight,
                      lineWidth, kLineHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, 0.22));
    painter.drawRoundedRect(line, kLineHeight / 2, kLineHeight / 2);
}

}  // namespace notch
