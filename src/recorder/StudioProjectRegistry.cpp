#include "recorder/StudioProjectRegistry.h"

#include <algorithm>

#include "foundation/Paths.h"

namespace recorder {

void StudioProjectRegistry::add(QObject* object, StudioProjectModel* model) {
    const auto existing = std::ranges::find(m_models, model, &WeakModel::model);
    WeakModel entry{QPointer<QObject>(object), model};
    if (existing != m_models.end())
        *existing = std::move(entry);
    else
        m_models.push_back(std::move(entry));
}

void StudioProjectRegistry::unregisterModel(const StudioProjectModel* model) {
    std::erase_if(m_models, [model](const WeakModel& entry) { return entry.model == model; });
}

bool StudioProjectRegistry::hasLoadedModel(const std::filesystem::path& folder) const {
    const std::string wanted = foundation::standardized(folder).string();
    return std::ranges::any_of(m_models, [&](const WeakModel& entry) {
        return entry.object && entry.model->isLoaded() &&
               foundation::standardized(entry.model->sessionURL()).string() == wanted;
    });
}

void StudioProjectRegistry::flushPendingDrafts() {
    // The live ones are listed first and each is checked again before its write: a draft write
    // may run code that releases others.
    std::vector<std::pair<QPointer<QObject>, StudioProjectModel*>> live;
    for (const WeakModel& entry : m_models) {
        if (entry.object) live.emplace_back(entry.object, entry.model);
    }
    for (auto& [object, model] : live) {
        if (!object) continue;
        model->cancelProjectSave();
        model->writeDraft();
    }
}

}  // namespace recorder
