#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;

namespace platform {
class Defaults;
}

namespace studio {

// Hands the caption languages this computer can recognise (identifiers, already without
// duplicates and sorted by display name) to `done` on the main thread, once. Empty: none known.
using CaptionLanguageSource =
    std::function<void(std::function<void(std::vector<std::string>)> done)>;

// The row in which the user picks the language the narration is spoken in: "Language" and a
// pop-up of "Same as system" (stored as "") and, below a divider, the languages offered.
// The choice is one setting for all recordings ("recordingStudio.captionLanguage"), written
// at once; every picker shows the stored choice, so two of them never disagree. The list is
// asked for again each time the row is shown and offers only the first item until it comes.
class CaptionLanguagePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* systemLanguageTitle = "Same as system";

    CaptionLanguagePicker(platform::Defaults& defaults, CaptionLanguageSource languages,
                          QWidget* parent = nullptr);

    QComboBox* menu() const { return m_menu; }
    // The stored identifier; "" for the system's language (also when nothing is stored).
    std::string identifier() const;
    const std::vector<std::string>& languages() const { return m_languages; }
    // Chooses the item with this identifier as the user would; unknown identifiers do nothing.
    void choose(const std::string& identifier);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fetchLanguages();
    void rebuildMenu();
    void selectStored();

    platform::Defaults& m_defaults;
    CaptionLanguageSource m_source;
    std::vector<std::string> m_languages;
    QComboBox* m_menu;
    int m_fetch = 0;  // the newest request; older answers are dropped
    bool m_rebuilding = false;
};

}  // namespace studio
