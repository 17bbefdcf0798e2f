#pragma once

#include <array>
#include <functional>
#include <string>

#include <QTimer>
#include <QWidget>

#include "notch/view/NotchHoverButton.h"

namespace foundation {
class Clock;
}
namespace recorder {
class RecordingAudioMeter;
}

class QPainter;
class QVariantAnimation;

namespace notch {

// The small pieces the recording pill is built from. They sit on the black notch and draw in
// white at various opacities and in the recording red. The animated ones (meter, spinner)
// redraw at most 30 times a second and only while they move; their time is the clock's.

// Five thin bars whose heights follow the live microphone level. While not live (or without a
// meter) the bars lie flat at 3 points, at 30 % white, and nothing ticks.
class MicrophoneMeter final : public QWidget {
    Q_OBJECT

public:
    // `meter` may be null; it and `clock` must outlive the view.
    MicrophoneMeter(const recorder::RecordingAudioMeter* meter, const foundation::Clock& clock,
                    QWidget* parent = nullptr);

    void setLive(bool isLive);
    bool isLive() const { return m_isLive; }
    bool isTicking() const { return m_timer.isActive(); }
    // The bars' heights as last drawn, in points.
    std::array<double, 5> barHeights() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const recorder::RecordingAudioMeter* m_meter;
    const foundation::Clock& m_clock;
    QTimer m_timer;
    bool m_isLive = false;
};

// Three white dots that ripple left to right while a recording starts; still with reduce
// motion.
class StartingSpinner final : public QWidget {
    Q_OBJECT

public:
    StartingSpinner(const foundation::Clock& clock, bool reduceMotion, QWidget* parent = nullptr);
    bool isTicking() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const foundation::Clock& m_clock;
    QTimer m_timer;
    bool m_reduceMotion;
};

// The red recording dot, 8 points, dimmed without its shadow while paused. Its pulse ring and
// its shadow are drawn by the pill behind it (both reach past the dot's frame).
class RecordingDot final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingDot(QWidget* parent = nullptr);
    void setPaused(bool isPaused);
    bool isPaused() const { return m_isPaused; }
    // The dot's shadow, in its own coordinates; it reaches past the dot's frame, so the widget
    // that holds the dot draws it, before the dot.
    void paintShadow(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isPaused = false;
};

// The round red stop button of the compact pill.
class StopButton final : public NotchHoverButton {
    Q_OBJECT

public:
    explicit StopButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // How far it has come in as it appears: drawn at `opacity` and `scale` about its centre
    // (both 1 at rest).
    void setEntrance(double opacity, double scale);
    double entranceOpacity() const { return m_entranceOpacity; }
    double entranceScale() const { return m_entranceScale; }
    // Draws the button's face centred in `bounds` (also where the button itself no longer is,
    // as it shrinks away).
    static void paintFace(QPainter& painter, const QRectF& bounds, double hover, bool enabled);
    // The face's red shadow, centred in `bounds` like the face; it reaches past the button's
    // frame, so whatever holds the button draws it, before the face.
    static void paintShadowOfFace(QPainter& painter, const QRectF& bounds, double hover, bool enabled);
    // The button's own shadow where it stands, in its coordinates, in its entrance pose.
    void paintShadow(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double m_entranceOpacity = 1;
    double m_entranceScale = 1;
};

// A capsule button of the drawer: symbol and title, translucent white (quiet) or red.
class DrawerButton final : public NotchHoverButton {
    Q_OBJECT

public:
    enum class Style { quiet, primary, destructive };

    DrawerButton(const QString& title, std::string systemImage, Style style, int minWidth,
                 QWidget* parent = nullptr);
    void setContent(const QString& title, std::string systemImage, const QString& help);
    const std::string& systemImage() const { return m_systemImage; }
    QSize sizeHint() const override;
    // A red capsule's shadow, in its own coordinates (a quiet one has none); it reaches past
    // the button's frame, so whatever holds the button draws it, before the button.
    void paintShadow(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void paintContent(QPainter& painter, const QRectF& face, const QString& title,
                      const std::string& systemImage, double presence) const;

    std::string m_systemImage;
    Style m_style;
    int m_minWidth;
    // The content it had before the last change, drawn going while the new one comes in.
    QString m_previousText;
    std::string m_previousSystemImage;
    double m_contentProgress = 1;
    QVariantAnimation* m_contentAnimation = nullptr;
};

// A round symbol button of the drawer (Retake, Discard).
class DrawerIconButton final : public NotchHoverButton {
    Q_OBJECT

public:
    DrawerIconButton(std::string systemImage, const QString& help, const QString& label,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_systemImage;
};

// A symbol for an input in use. It has no action of its own, yet reports its frame, so a
// click on it stays in the panel instead of reaching the window below.
class InputBadge final : public QWidget {
    Q_OBJECT

public:
    InputBadge(std::string systemImage, const QString& help, QWidget* parent = nullptr);
    const std::string& systemImage() const { return m_systemImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_systemImage;
};

}  // namespace notch
