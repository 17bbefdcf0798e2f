#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/Paths.h"
#include "library/HistoryFiles.h"

namespace bench_support {

// history.json in the storage root, written row by row; the list is closed when the writer goes.
class HistoryIndexWriter {
public:
    // Makes the History folder, and with it the storage root the index goes in.
    HistoryIndexWriter() {
        std::filesystem::create_directories(library::historyFolderURL());
        m_index.open(foundation::storageRoot() / "history.json");
        m_index << '[';
    }
    ~HistoryIndexWriter() { m_index << ']'; }
    HistoryIndexWriter(const HistoryIndexWriter&) = delete;
    HistoryIndexWriter& operator=(const HistoryIndexWriter&) = delete;

    // Screenshot `i`: a one-byte file in the History folder and its row. `extraFields`, each
    // with a leading comma, go at the end of the row.
    void addScreenshot(int i, std::string_view extraFields = {}) {
        const std::string name =
            "Kestrel Capture 2025-03-05 at 14.07." + std::to_string(i) + ".png";
        std::ofstream(library::historyFolderURL() / name) << 'x';
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        row() << R"({"id":")" << id << R"(","createdAt":)" << 762872829.25 + i
              << R"(,"updatedAt":762872829.5,"fileName":")" << name
              << R"(","pixelWidth":2880,"pixelHeight":1800,"kind":"image","hasEdits":false)"
              << extraFields << '}';
    }

    // The stream, ready for the next row's object.
    std::ostream& row() {
        if (m_rows++ > 0) m_index << ',';
        return m_index;
    }

private:
    std::ofstream m_index;
    int m_rows = 0;
};

}  // namespace bench_support
