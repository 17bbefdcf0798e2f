#pragma once

#include <map>
#include <vector>

#include "foundation/Uuid.h"
#include "studio/model/StudioTimelineBlocks.h"

namespace studio {

// The annotation lane's rows: blocks that overlap in time go on separate rows, each block in
// the top-most row that is free when it starts, at most 8 rows (past that, a block shares the
// row that frees up first and overlaps there). Made by the timeline editor from the model's
// blocks and handed to the lane, which draws each block in its row. Plain logic.
struct StudioAnnotationLaneLayout {
    static constexpr int maxRows = 8;
    static constexpr double rowHeight = 32;
    static constexpr double rowSpacing = 4;
    static constexpr double padding = 8;

    std::vector<RecordingAnnotationTimelineBlock> blocks;  // as the model gave them
    std::map<foundation::Uuid, int> rows;                  // 0: the top row
    int rowCount = 0;

    [[nodiscard]] static StudioAnnotationLaneLayout make(std::vector<RecordingAnnotationTimelineBlock> blocks);
    // The lane's height for `rows` rows (8 + 32 r + 4 (r − 1)); 0 for none.
    [[nodiscard]] static double laneHeight(int rows);
};

}  // namespace studio
