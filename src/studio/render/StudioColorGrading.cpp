#include "studio/render/StudioColorGrading.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace studio::render {

namespace {

// Rec. 709 luma weights for saturation.
constexpr double kLumaR = 0.2125;
constexpr double kLumaG = 0.7154;
constexpr double kLumaB = 0.0721;

inline int toByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<int>(v * 255.0f + 0.5f);
}

}  // namespace

bool isNeutral(const StudioColorGrade& grade) {
    for (double v : {grade.brightness, grade.contrast, grade.saturation, grade.warmth}) {
        if (!(std::abs(v) < 0.001)) return false;
    }
    return true;
}

StudioColorGrade grade(StudioCameraLook look) {
    switch (look) {
        case StudioCameraLook::natural: return {0, 0, 0, 0};
        case StudioCameraLook::bright: return {0.5, 0.12, 0.1, 0};
        case StudioCameraLook::warm: return {0.05, 0, 0.1, 0.5};
        case StudioCameraLook::cool: return {0, 0.05, 0, -0.5};
        case StudioCameraLook::punchy: return {0.05, 0.4, 0.4, 0};
        case StudioCameraLook::mono: return {0, 0.25, -1, 0};
    }
    return {};
}

std::optional<StudioCameraLook> cameraLookMatching(const StudioColorGrade& value) {
    using L = StudioCameraLook;
    for (L look : {L::natural, L::bright, L::warm, L::cool, L::punchy, L::mono}) {
        const StudioColorGrade g = grade(look);
        if (std::abs(g.brightness - value.brightness) < 0.005 && std::abs(g.contrast - value.contrast) < 0.005 &&
            std::abs(g.saturation - value.saturation) < 0.005 && std::abs(g.warmth - value.warmth) < 0.005) {
            return look;
        }
    }
    return std::nullopt;
}

StudioColorGradeChain::StudioColorGradeChain(const StudioColorGrade& g) : m_neutral(isNeutral(g)) {
    const double power = std::abs(g.brightness) > 0.001 ? std::pow(2.0, -g.brightness) : 1.0;
    for (int i = 0; i < 256; ++i) m_gamma[i] = static_cast<float>(std::pow(i / 255.0, power));

    // Saturation s (lerp from luma), then contrast c about 0.5, then warmth gains.
    double c = 1;
    double s = 1;
    if (std::abs(g.contrast) > 0.001 || std::abs(g.saturation) > 0.001) {
        c = g.contrast > 0 ? 1 + g.contrast * 0.35 : 1 + g.contrast * 0.5;
        s = g.saturation > 0 ? 1 + g.saturation * 0.7 : 1 + g.saturation * 1.0;
    }
    std::array<double, 3> gains{1, 1, 1};
    if (std::abs(g.warmth) > 0.001) {
        const double k = 0.2 * g.warmth;
        gains = {1 + k, 1 + 0.15 * k, 1 - 1.2 * k};
    }
    const std::array<double, 3> luma{kLumaR, kLumaG, kLumaB};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const double saturated = (1 - s) * luma[col] + (row == col ? s : 0);
            m_matrix[row][col] = static_cast<float>(gains[row] * c * saturated);
        }
        m_matrix[row][3] = static_cast<float>(gains[row] * 0.5 * (1 - c));
    }
}

void StudioColorGradeChain::applyToColor(double rgb[3]) const {
    if (m_neutral) return;
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = m_gamma[toByte(static_cast<float>(rgb[i]))];
    for (int row = 0; row < 3; ++row) {
        const float out = m_matrix[row][0] * v[0] + m_matrix[row][1] * v[1] + m_matrix[row][2] * v[2] + m_matrix[row][3];
        rgb[row] = std::clamp(out, 0.0f, 1.0f);
    }
}

void StudioColorGradeChain::apply(const QImage& input, QImage& out) const {
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                              ? input
                              : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.size() != source.size() || out.format() != QImage::Format_ARGB32_Premultiplied) {
        out = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    }
    if (out.isNull() || source.isNull()) return;
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (a == 0) {
                dst[x] = 0;
                continue;
            }
            int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (a != 255) {
                r = std::min(255, (r * 255 + a / 2) / a);
                g = std::min(255, (g * 255 + a / 2) / a);
                b = std::min(255, (b * 255 + a / 2) / a);
            }
            const float vr = m_gamma[r], vg = m_gamma[g], vb = m_gamma[b];
            int orr = toByte(m_matrix[0][0] * vr + m_matrix[0][1] * vg + m_matrix[0][2] * vb + m_matrix[0][3]);
            int og = toByte(m_matrix[1][0] * vr + m_matrix[1][1] * vg + m_matrix[1][2] * vb + m_matrix[1][3]);
            int ob = toByte(m_matrix[2][0] * vr + m_matrix[2][1] * vg + m_matrix[2][2] * vb + m_matrix[2][3]);
            if (a != 255) {
                orr = (orr * a + 127) / 255;
                og = (og * a + 127) / 255;
                ob = (ob * a + 127) / 255;
            }
            dst[x] = qRgba(orr, og, ob, a);
        }
    }
}

QImage StudioColorGrader::grade(const QImage& source, Caching caching, const StudioColorGrade& value) {
    if (isNeutral(value) || source.isNull()) return source;
    if (caching == Caching::cacheable && m_last && m_last->source.cacheKey() == source.cacheKey() &&
        m_last->grade == value) {
        return m_last->output;
    }
    m_last.reset();  // drops its hold on the previous output, so it can be written again
    StudioColorGradeChain(value).apply(source, m_output);
    if (m_output.isNull()) return source;
    if (caching == Caching::cacheable) m_last = Last{source, value, m_output};
    return m_output;
}

}  // namespace studio::render
