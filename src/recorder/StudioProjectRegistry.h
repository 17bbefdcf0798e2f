#pragma once

#include <concepts>
#include <filesystem>
#include <vector>

#include <QObject>
#include <QPointer>

namespace recorder {

// What the registry asks of an open Studio window's model.
class StudioProjectModel {
public:
    virtual ~StudioProjectModel() = default;
    // The session folder the model was made for.
    virtual std::filesystem::path sessionURL() const = 0;
    // True once the recording has been loaded.
    virtual bool isLoaded() const = 0;
    // Cancels a pending autosave, if one is waiting.
    virtual void cancelProjectSave() = 0;
    // Writes the current edits to "edit.draft.json" (or removes it when they equal the saved
    // ones); does nothing before the model is loaded.
    virtual void writeDraft() = 0;
};

// Which recordings are open in a Studio window. Before the Library reads a recording's
// finished movie, and at quit, it has every open Studio write its unsaved edits. Holds the
// models weakly: a model that goes away leaves an entry that every operation skips. Lives on
// the main thread.
class StudioProjectRegistry {
public:
    // Registers a model, replacing an earlier entry of the same model.
    template <typename Model>
    requires std::derived_from<Model, QObject> && std::derived_from<Model, StudioProjectModel>
    void registerModel(Model* model) { add(model, model); }
    void unregisterModel(const StudioProjectModel* model);

    // A live, loaded model whose session folder has the same standardized path.
    bool hasLoadedModel(const std::filesystem::path& folder) const;
    // Cancels each live model's pending autosave and has it write its draft, in registration
    // order; all are written when this returns.
    void flushPendingDrafts();

private:
    struct WeakModel {
        QPointer<QObject> object;
        StudioProjectModel* model = nullptr;  // valid while `object` is; also the entry's identity
    };
    void add(QObject* object, StudioProjectModel* model);

    std::vector<WeakModel> m_models;
};

}  // namespace recorder
