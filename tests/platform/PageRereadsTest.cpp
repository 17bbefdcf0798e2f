#include "platform/linux/PageRereads.h"

#include <string>
#include <vector>

#include <QRect>
#include <QRectF>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Lines 10 pixels high, rows `pitch` apart from y = 0; each field is (x, width).
struct Field {
    double x;
    double width;
};
std::vector<QRectF> rowsOf(const std::vector<std::vector<Field>>& rows, double pitch = 14) {
    std::vector<QRectF> lines;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const Field& field : rows[row]) {
            lines.push_back(QRectF(field.x, double(row) * pitch, field.width, 10));
        }
    }
    return lines;
}

std::vector<std::vector<Field>> repeated(const std::vector<Field>& row, int times) {
    return std::vector<std::vector<Field>>(static_cast<std::size_t>(times), row);
}

TEST(PageRereadsTest, FindsRowsOfShortFieldsAndNothingElse) {
    // A file listing: permissions, links, owner, size and name.
    const std::vector<Field> file{{0, 70}, {80, 10}, {100, 28}, {160, 30}, {200, 120}};
    struct Case {
        const char* name;
        std::vector<QRectF> lines;
        std::vector<QRect> expected;
    };
    std::vector<std::vector<Field>> sideBarBesideColumns;
    for (int row = 0; row < 12; ++row) {
        // A side bar's entries meet a row of the two columns now and then.
        std::vector<Field> fields{{200, 300}, {560, 320}};
        if (row % 3 == 0) fields.insert(fields.begin(), Field{0, 60});
        sideBarBesideColumns.push_back(fields);
    }
    std::vector<QRectF> headedListing = rowsOf(repeated(file, 6));
    for (QRectF& line : headedListing) line.translate(0, 14);
    headedListing.push_back(QRectF(0, 0, 60, 10));  // "total 800" above, a field of its own
    const Case cases[] = {
        {"a file listing", rowsOf(repeated(file, 6)), {QRect(0, 0, 320, 80)}},
        {"its heading stays out", headedListing, {QRect(0, 14, 320, 80)}},
        {"two rows are too few", rowsOf(repeated(file, 2)), {}},
        {"columns of text as wide as each other",
         rowsOf(repeated({{0, 300}, {340, 320}}, 8)), {}},
        {"a side bar beside two columns of text", rowsOf(sideBarBesideColumns), {}},
        {"rows too far apart are no listing", rowsOf(repeated(file, 6), 40), {}},
        {"stacked lines of a paragraph", rowsOf(repeated({{0, 400}}, 8)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findListings(c.lines), c.expected);
    }
}

}  // namespace
}  // namespace platform
