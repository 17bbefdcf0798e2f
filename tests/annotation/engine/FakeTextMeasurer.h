#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "annotation/engine/TextMeasurer.h"

namespace annotation {

// A deterministic font for geometry tests. With s = max(fontSize, 1): every character
// advances 0.5·s; every character but a space is a 0.4·s by 0.7·s box standing on the
// baseline; lines are 1.35·s high with the baseline 0.25·s above their bottom; the underline
// centre is 0.1·s below the baseline, 0.06·s thick. Fixed-width boxes wrap at spaces (a word
// wider than the box is cut); line breaks always break.
class FakeTextMeasurer final : public TextMeasurer {
public:
    mutable int layoutCalls = 0;
    mutable std::vector<TextProps> laidOut;  // every record laid out, in order

    TextLayout layout(const TextProps& props, double width,
                      TextLayoutDetail detail) const override {
        ++layoutCalls;
        laidOut.push_back(props);
        const double s = std::max(props.fontSize, 1.0);
        const double advance = 0.5 * s;
        const double lineHeight = 1.35 * s;
        std::vector<std::string> lines;
        for (const std::string& paragraph : split(props.text, '\n')) {
            if (props.autoSize) {
                lines.push_back(paragraph);
            } else {
                wrap(paragraph, std::max(1, static_cast<int>(width / advance)), lines);
            }
        }
        TextLayout result;
        std::vector<Box> used;
        double top = 0;
        for (const std::string& text : lines) {
            TextLineLayout line;
            const double lineWidth = advance * static_cast<double>(text.size());
            double x = 0;
            if (props.align == TextAlign::middle) x = (width - lineWidth) / 2;
            if (props.align == TextAlign::end) x = width - lineWidth;
            line.usedRect = {x, top, lineWidth, lineHeight};
            used.push_back(line.usedRect);
            const double baseline = top + lineHeight - 0.25 * s;
            if (detail == TextLayoutDetail::glyphs) {
                for (size_t i = 0; i < text.size(); ++i) {
                    line.placed = true;
                    line.lastBaseline = baseline;
                    line.underlineOffset = 0.1 * s;
                    line.underlineThickness = 0.06 * s;
                    if (text[i] == ' ') continue;
                    const double gx = x + advance * static_cast<double>(i) + 0.05 * s;
                    line.glyphs.moveTo({gx, baseline - 0.7 * s});
                    line.glyphs.lineTo({gx + 0.4 * s, baseline - 0.7 * s});
                    line.glyphs.lineTo({gx + 0.4 * s, baseline});
                    line.glyphs.lineTo({gx, baseline});
                    line.glyphs.close();
                }
            }
            result.lines.push_back(std::move(line));
            top += lineHeight;
        }
        result.usedRect = used.empty() ? Box{} : Box::unite(used);
        return result;
    }

private:
    static std::vector<std::string> split(const std::string& text, char separator) {
        std::vector<std::string> parts{""};
        for (char c : text) {
            if (c == separator)
                parts.emplace_back();
            else
                parts.back() += c;
        }
        return parts;
    }

    static void wrap(const std::string& paragraph, int columns, std::vector<std::string>& out) {
        std::string line;
        for (const std::string& word : split(paragraph, ' ')) {
            std::string chunk = word;
            while (static_cast<int>(chunk.size()) > columns) {
                if (!line.empty()) out.push_back(line), line.clear();
                out.push_back(chunk.substr(0, columns));
                chunk = chunk.substr(columns);
            }
            const std::string candidate = line.empty() ? chunk : line + " " + chunk;
            if (static_cast<int>(candidate.size()) <= columns) {
                line = candidate;
            } else {
                out.push_back(line);
                line = chunk;
            }
        }
        out.push_back(line);
    }
};

}  // namespace annotation
