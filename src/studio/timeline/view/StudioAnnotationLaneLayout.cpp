#include "studio/timeline/view/StudioAnnotationLaneLayout.h"

#include <algorithm>

namespace studio {

namespace {

// A block that starts this little before a row's end still fits the row.
constexpr double kTouching = 0.0001;

}  // namespace

StudioAnnotationLaneLayout StudioAnnotationLaneLayout::make(std::vector<RecordingAnnotationTimelineBlock> blocks) {
    StudioAnnotationLaneLayout layout;
    std::vector<const RecordingAnnotationTimelineBlock*> sorted;
    sorted.reserve(blocks.size());
    for (const auto& block : blocks) sorted.push_back(&block);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->editorStart < b->editorStart; });

    std::vector<double> rowEnds;
    for (const RecordingAnnotationTimelineBlock* block : sorted) {
        std::size_t row = rowEnds.size();
        for (std::size_t i = 0; i < rowEnds.size(); ++i) {
            if (rowEnds[i] <= block->editorStart + kTouching) {
                row = i;
                break;
            }
        }
        if (row < rowEnds.size()) {
            rowEnds[row] = block->editorEnd;
        } else if (rowEnds.size() < static_cast<std::size_t>(maxRows)) {
            rowEnds.push_back(block->editorEnd);
        } else {
            // Every row is taken: the one that frees up first (the top-most among equals).
            row = static_cast<std::size_t>(std::min_element(rowEnds.begin(), rowEnds.end()) - rowEnds.begin());
            rowEnds[row] = std::max(rowEnds[row], block->editorEnd);
        }
        layout.rows[block->id()] = static_cast<int>(row);
    }
    layout.rowCount = static_cast<int>(rowEnds.size());
    layout.blocks = std::move(blocks);
    return layout;
}

double StudioAnnotationLaneLayout::laneHeight(int rows) {
    if (rows < 1) return 0;
    return padding + rowHeight * rows + rowSpacing * (rows - 1);
}

}  // namespace studio
