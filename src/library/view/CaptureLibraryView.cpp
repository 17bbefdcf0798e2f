#include "library/view/CaptureLibraryView.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Log.h"
#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryModel.h"
#include "library/view/CaptureCard.h"
#include "library/view/CaptureLibraryGrid.h"
#include "library/view/LibraryKeycap.h"
#include "library/view/NewCaptureButton.h"
#include "library/view/LibrarySidebar.h"
#include "library/view/LibraryViewParts.h"
#include "ui/ColorMix.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/AppearanceFollower.h"

namespace library {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// The search field's least width: its symbol and "Search".
constexpr int kNarrowestSearch = 112;
const QString kSearchPlaceholder = QStringLiteral("Search");
// Where the placeholder's text begins and the room it keeps after it.
constexpr int kSearchTextLeft = 28;
constexpr int kSearchTextRight = 8;

// The search field is 184 wide where the toolbar has room (its words and the key that finds
// it side by side), narrower where it hasn't. It draws its own capsule: ink at 7 % edged inside
// by a 0.5-point line of ink at 6 %, and while it holds the focus ink at 12 % edged by a 1-point
// line of accent at 60 %; the look eases between the two over 0.12 s as the focus comes and goes.
class LibrarySearchField final : public QLineEdit {
public:
    explicit LibrarySearchField(QWidget* parent) : QLineEdit(parent) {
        m_focusLook = new ui::MotionAnimation([this](double) { update(); }, 0, this);
        m_focusLook->setObjectName(QStringLiteral("focusLook"));
    }
    QSize sizeHint() const override { return {maximumWidth(), QLineEdit::sizeHint().height()}; }
    // 0 unfocused … 1 focused, as drawn now.
    ui::MotionAnimation& focusLook() const { return *m_focusLook; }
    // Eases the look to the focus the field holds; at once under reduce motion or off screen.
    void followFocus() {
        m_focusLook->animateTo(hasFocus() ? 1 : 0, ui::quickEase, !isVisible() || ui::editorReduceMotion());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const ui::Appearance look = ui::appearanceFor(this);
            const double focus = std::clamp(m_focusLook->value(), 0.0, 1.0);
            const double line = 0.5 + 0.5 * focus;
            painter.setBrush(ui::tokens::ink.resolve(look, 0.07 + 0.05 * focus));
            painter.setPen(QPen(ui::mixPerceptual(ui::tokens::ink.resolve(look, 0.06),
                                                  ui::tokens::accent.resolve(look, 0.6), focus),
                                line));
            const QRectF edge = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
            painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        }
        QLineEdit::paintEvent(event);
    }

private:
    ui::MotionAnimation* m_focusLook;
};

// The search field's clear button: "xmark.circle.fill" at 11.5 points in ink at 50 %.
class SearchClearButton final : public QAbstractButton {
public:
    static constexpr int kSize = 16;

    explicit SearchClearButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(kSize, kSize);
        setToolTip(QStringLiteral("Clear search"));
        setAccessibleName(QStringLiteral("Clear search"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 11.5-point symbol on whole pixels, where its cross stays sharp.
        constexpr int kSymbol = 12;
        ui::paintSymbol(painter, "xmark.circle.fill",
                        QRectF((kSize - kSymbol) / 2, (kSize - kSymbol) / 2, kSymbol, kSymbol),
                        ui::tokens::ink.resolve(ui::appearanceFor(this), 0.5));
    }
};

// The toolbar's title: whole wherever the row has room for it; cut short with an ellipsis only
// in a window narrower than its least size (a tiling window manager can make one), where the
// row's other controls are already at their least.
class ToolbarTitle final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

bool isTextInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

std::vector<fs::path> localFiles(const QMimeData* mime) {
    std::vector<fs::path> files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    }
    return files;
}

}  // namespace

CaptureLibraryView::CaptureLibraryView(CaptureLibraryModel& model, CaptureLibraryActions& actions,
                                       CaptureLibraryThumbnails& thumbnails, LibraryWindowState& windowState,
                                       LibraryLayout layout, double topInset, Options options, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_actions(actions),
      m_windowState(windowState),
      m_layout(layout),
      m_topInset(topInset),
      m_options(std::move(options)) {
    setAcceptDrops(true);
    // It holds the keys for the grid while no control has them; Tab never stops on it.
    setFocusPolicy(Qt::ClickFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new LibrarySidebar(model, windowState, layout, topInset, m_options.showSettingsSurface, this);
    row->addWidget(m_sidebar);

    m_pages = new QStackedWidget(this);
    row->addWidget(m_pages, 1);

    m_capturesPage = new QWidget(m_pages);
    auto* captures = new QVBoxLayout(m_capturesPage);
    captures->setContentsMargins(24, static_cast<int>(topInset), 24, 0);
    captures->setSpacing(16);
    buildToolbar(m_capturesPage);
    m_gridArea = new QStackedWidget(m_capturesPage);
    m_grid = new CaptureLibraryGrid(model, thumbnails, layout, m_gridArea);
    m_grid->setHoverPlayback(options.hoverPlayback);
    m_grid->setUploadsConfigured([this] { return m_actions.canUploadLinks(); });
    m_empty = new LibraryEmptyState(m_gridArea);
    m_gridArea->addWidget(m_grid);
    m_gridArea->addWidget(m_empty);
    captures->addWidget(m_gridArea, 1);
    m_pages->addWidget(m_capturesPage);

    m_settingsPage = new QWidget(m_pages);
    auto* settings = new QVBoxLayout(m_settingsPage);
    settings->setContentsMargins(24, static_cast<int>(topInset), 24, 16);
    // The header: the title, and chips that choose the section the page shows.
    auto* settingsHeader = new QWidget(m_settingsPage);
    settingsHeader->setFixedHeight(32);
    auto* headerRow = new QHBoxLayout(settingsHeader);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    auto* settingsTitle = new QLabel(QStringLiteral("Settings"), settingsHeader);
    settingsTitle->setTextFormat(Qt::PlainText);
    settingsTitle->setFont(ui::interfaceFont(17, QFont::Bold));
    headerRow->addWidget(settingsTitle, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    m_settingsSections = new ui::LookChips({"Capture", "Saving", "Look", "App"}, 0, false, settingsHeader);
    m_settingsSections->setMaximumWidth(440);
    m_settingsSections->setAccessibleName(QStringLiteral("Settings"));
    m_settingsSections->onSelect = [this](int index) {
        m_windowState.setPage(
            LibraryWindowState::Page::settingsPage(static_cast<LibraryWindowState::SettingsSection>(index)));
    };
    headerRow->addWidget(m_settingsSections, 0, Qt::AlignVCenter);
    settings->addWidget(settingsHeader);
    settings->addStretch(1);
    m_pages->addWidget(m_settingsPage);

    m_selectionBar = new LibrarySelectionBar(
        [this](int button) {
            switch (button) {
                case LibrarySelectionBar::selectAll:
                    m_model.selectAll();
                    break;
                case LibrarySelectionBar::copy:
                    m_actions.perform(CaptureLibraryAction::copy);
                    break;
                case LibrarySelectionBar::exportItems:
                    m_actions.perform(CaptureLibraryAction::exportItems);
                    break;
                case LibrarySelectionBar::trash:
                    m_actions.perform(CaptureLibraryAction::trash);
                    break;
                case LibrarySelectionBar::done:
                    setSelecting(false);
                    break;
            }
        },
        m_gridArea);
    m_dropOverlay = new LibraryDropOverlay(this);
    m_dropOverlay->hide();
    // Comes and goes with a fade, eased out over 0.12 s.
    m_dropFade = new ui::AppearTransition(m_dropOverlay, 1, QPointF(0.5, 0.5),
                                          ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.12});

    connect(m_grid, &CaptureLibraryGrid::cardSelectRequested, this, &CaptureLibraryView::selectCard);
    connect(m_grid, &CaptureLibraryGrid::cardActionRequested, this, &CaptureLibraryView::actOnCard);
    connect(m_grid, &CaptureLibraryGrid::commitRenameRequested, &m_actions, &CaptureLibraryActions::commitRename);
    for (auto signal : {&CaptureLibraryModel::visibleItemsChanged, &CaptureLibraryModel::isLoadingChanged,
                        &CaptureLibraryModel::itemsChanged, &CaptureLibraryModel::searchTextChanged,
                        &CaptureLibraryModel::filterChanged}) {
        connect(&m_model, signal, this, &CaptureLibraryView::updateGridArea);
    }
    for (auto signal : {&CaptureLibraryModel::selectionChanged, &CaptureLibraryModel::filterChanged,
                        &CaptureLibraryModel::isLoadingChanged, &CaptureLibraryModel::operationTitleChanged,
                        &CaptureLibraryModel::errorMessageChanged, &CaptureLibraryModel::statusMessageChanged}) {
        connect(&m_model, signal, this, &CaptureLibraryView::updateToolbar);
    }
    connect(&m_model, &CaptureLibraryModel::selectionChanged, this, [this] {
        if (!m_selecting && m_model.selection().size() == 1)
            m_grid->scrollToItem(*m_model.selection().begin(), /*animated=*/true);
    });
    connect(&m_model, &CaptureLibraryModel::searchTextChanged, this, [this] {
        if (m_search->text() != m_model.searchText()) m_search->setText(m_model.searchText());
    });
    connect(&m_windowState, &LibraryWindowState::pageChanged, this, &CaptureLibraryView::updatePage);
    updatePage();
    updateGridArea();
    // The view may be made before it is put on its surface, and the program may switch later.
    ui::followAppearance(this, [this] {
        styleSearchField();
        updateToolbar();
    });
}

CaptureLibraryView::~CaptureLibraryView() {
    if (m_keysInstalled) qApp->removeEventFilter(this);
}

void CaptureLibraryView::buildToolbar(QWidget* content) {
    auto* bar = new QWidget(content);
    m_toolbar = bar;
    bar->installEventFilter(this);
    bar->setFixedHeight(32);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_title = new ToolbarTitle(bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui::interfaceFont(17, QFont::Bold));
    m_notice = new LibraryNoticePill(m_model, bar);
    m_capsule = new LibrarySelectionCapsule(
        [this](int button) {
            switch (button) {
                case LibrarySelectionCapsule::copy:
                    m_actions.perform(CaptureLibraryAction::copy);
                    break;
                case LibrarySelectionCapsule::exportItems:
                    m_actions.perform(CaptureLibraryAction::exportItems);
                    break;
                case LibrarySelectionCapsule::trash:
                    m_actions.perform(CaptureLibraryAction::trash);
                    break;
                case LibrarySelectionCapsule::collapse:
                    m_model.collapseSelection();
                    break;
            }
        },
        bar);
    row->addWidget(m_title);
    row->addWidget(m_notice);
    row->addWidget(m_capsule);
    m_capsule->hide();
    // Scales in from 0.94 about its leading edge, fading, and out the same way.
    m_capsuleShown = new ui::AppearTransition(m_capsule, 0.94, QPointF(0, 0.5),
                                              ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.12});
    row->addStretch(1);

    m_busy = new ui::EditorSpinner(12, bar);
    row->addWidget(m_busy);

    m_selectButton = new LibrarySelectButton(bar);
    connect(m_selectButton, &QPushButton::clicked, this, [this] { setSelecting(!m_selecting); });
    row->addWidget(m_selectButton);

    auto* search = new LibrarySearchField(bar);
    m_search = search;
    m_searchFocus = &search->focusLook();
    connect(m_searchFocus, &ui::MotionAnimation::valueChanged, this, [this] { styleSearchSymbols(); });
    m_search->setPlaceholderText(kSearchPlaceholder);
    // A file dropped on it is the Library's to add, not text to search for.
    m_search->setAcceptDrops(false);
    // Narrower (down to a word and its symbol) where the window is narrow.
    m_search->setFixedHeight(28);
    m_search->setMinimumWidth(kNarrowestSearch);
    m_search->setMaximumWidth(184);
    m_search->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_search->setFont(ui::interfaceFont(12.5, QFont::Normal));
    m_searchSymbol = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // At the right end while there is text: empties the search, the focus left where it is. The
    // action is the command (and says whether the end holds it); its button, drawn by the
    // view, scales in from 0.6 about its centre as it fades in and leaves the same way, eased
    // out over 0.12 s.
    m_searchClear = new QAction(QStringLiteral("Clear search"), m_search);
    m_searchClear->setToolTip(QStringLiteral("Clear search"));
    static_cast<QWidget*>(m_search)->addAction(m_searchClear);
    connect(m_searchClear, &QAction::triggered, this, [this] {
        m_search->clear();
        m_model.setSearchText(QString());
    });
    m_searchClearButton = new SearchClearButton(m_search);
    connect(m_searchClearButton, &QAbstractButton::clicked, m_searchClear, &QAction::trigger);
    m_searchClearButton->hide();
    m_searchClearShown = new ui::AppearTransition(m_searchClearButton, {.hiddenScale = 0.6});
    const auto showClear = [this](const QString& text) {
        m_searchClear->setVisible(!text.isEmpty());
        m_searchClearShown->setShown(!text.isEmpty());
        // The text stops short of the button.
        m_search->setTextMargins(0, 0, text.isEmpty() ? 0 : SearchClearButton::kSize + 2, 0);
    };
    m_search->setText(m_model.searchText());
    showClear(m_search->text());
    connect(m_search, &QLineEdit::textEdited, &m_model, &CaptureLibraryModel::setSearchText);
    connect(m_search, &QLineEdit::textChanged, this, showClear);
    // At the field's right end while it is empty and unfocused: the key that finds. It fades in
    // and out, eased out over 0.12 s.
    m_searchKeycap = new LibraryKeycap(QStringLiteral("Ctrl+F"), m_search);
    m_searchKeycapShown = new ui::AppearTransition(m_searchKeycap, {.hiddenScale = 1});
    m_search->installEventFilter(this);
    updateSearchKeycap();
    connect(m_search, &QLineEdit::textChanged, this, [this] { updateSearchKeycap(); });
    row->addWidget(m_search);

    if (m_layout == LibraryLayout::window && m_options.newCapture) {
        m_newCaptureButton = new NewCaptureButton([this] { return shortcutText(); }, bar);
        connect(m_newCaptureButton, &QAbstractButton::clicked, this, [this] { m_options.newCapture(); });
        row->addWidget(m_newCaptureButton);
        refreshCaptureBusy();
    }
    qobject_cast<QVBoxLayout*>(content->layout())->addWidget(bar);
}

void CaptureLibraryView::styleSearchSymbols() {
    const ui::Appearance look = ui::appearanceFor(this);
    // The glass darkens while the field holds the focus, with the field's look.
    const double glass = 0.42 + 0.33 * std::clamp(m_searchFocus->value(), 0.0, 1.0);
    m_searchSymbol->setIcon(
        QIcon(ui::symbolPixmap("magnifyingglass", QSize(12, 12), ui::tokens::ink.resolve(look, glass),
                               devicePixelRatioF(), ui::kSymbolSemibold)));
}

void CaptureLibraryView::styleSearchField() {
    const ui::Appearance look = ui::appearanceFor(this);
    styleSearchSymbols();
    // The field draws its capsule itself; the border here only keeps the text where it sits.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 14px; padding: 0 7px 0 4px;"
                                           " background: transparent; border: 1px solid transparent; color: %1; }")
                                .arg(css(ui::tokens::ink.resolve(look))));
    m_search->update();
}

void CaptureLibraryView::refreshCaptureBusy() {
    if (m_newCaptureButton) m_newCaptureButton->setEnabled(!(m_options.isCaptureBusy && m_options.isCaptureBusy()));
}

void CaptureLibraryView::updateToolbar() {
    const bool capsule = showsSelectionCapsule();
    m_title->setText(qs(toolbarTitle()));
    m_title->setVisible(!capsule);
    m_notice->setPlaced(!capsule);
    // The counts follow the selection while their bars show, and leave with what they said.
    if (capsule) m_capsule->setCount(static_cast<int>(m_model.selection().size()));
    if (!capsule) keepKeysInTheLibrary(m_capsule);
    m_capsuleShown->setShown(capsule);
    m_busy->setVisible(m_model.isLoading());
    m_selectButton->setSelecting(m_selecting);
    if (m_selecting) m_selectionBar->setCount(static_cast<int>(m_model.selection().size()));
    if (!m_selecting) keepKeysInTheLibrary(m_selectionBar);
    m_selectionBar->setShown(m_selecting);
    fitToolbar();
    placeOverlays();
}

void CaptureLibraryView::fitToolbar() {
    const bool capsule = showsSelectionCapsule();
    // The capsule gives up its titles first; without it the search field narrows and New Capture
    // gives up its shortcut.
    m_search->setMinimumWidth(capsule ? m_search->maximumWidth() : kNarrowestSearch);
    if (m_newCaptureButton) {
        m_newCaptureButton->setCompact(false);
        m_newCaptureButton->setMinimumWidth(capsule ? m_newCaptureButton->sizeHint().width() : 0);
    }
    m_title->setMinimumWidth(0);
    // Measured only as shown: a toolbar never laid out has a width of no meaning.
    if (!m_toolbar || !m_toolbar->isVisible()) return;
    // Then, while the row needs more than it has: New Capture keeps its plus alone, the search
    // field its symbol, and last the title is cut short.
    const auto overdraft = [this] {
        m_toolbar->layout()->invalidate();
        return m_toolbar->layout()->minimumSize().width() - m_toolbar->width();
    };
    if (overdraft() <= 0) return;
    if (m_newCaptureButton) {
        m_newCaptureButton->setMinimumWidth(0);
        m_newCaptureButton->setCompact(true);
        if (overdraft() <= 0) return;
    }
    m_search->setMinimumWidth(m_search->height());
    if (const int over = overdraft(); over > 0 && m_title->isVisible())
        m_title->setMinimumWidth(std::max(1, m_title->sizeHint().width() - over));
}

void CaptureLibraryView::updatePage() {
    const bool settings = m_layout == LibraryLayout::window && !m_windowState.page().showsCaptures();
    if (settings) m_settingsSections->setSelected(static_cast<int>(*m_windowState.page().settings));
    if (settings && m_options.settingsView) {
        delete m_settingsContent;
        m_settingsContent = m_options.settingsView(*m_windowState.page().settings);
        if (m_settingsContent) {
            auto* layout = qobject_cast<QVBoxLayout*>(m_settingsPage->layout());
            layout->insertWidget(1, m_settingsContent, 1);
        }
    }
    m_pages->setCurrentWidget(settings ? m_settingsPage : m_capturesPage);
}

void CaptureLibraryView::updateGridArea() {
    const bool showGrid = !m_model.visibleItems().empty();
    if (!showGrid) {
        const EmptyState state = library::emptyState(m_model.filter(), m_model.searchText().toStdString(), m_model.isLoading(),
                                            !m_model.items().empty(), shortcutText());
        m_empty->setContent(state.title, state.symbol, state.detail);
    }
    m_gridArea->setCurrentWidget(showGrid ? static_cast<QWidget*>(m_grid) : m_empty);
}

QWidget& CaptureLibraryView::emptyState() const { return *m_empty; }

std::string CaptureLibraryView::shortcutText() const {
    return m_options.shortcutText ? m_options.shortcutText() : std::string("Alt+1");
}

std::string CaptureLibraryView::toolbarTitle() const { return filterTitle(m_model.filter()); }

std::string CaptureLibraryView::noticeText() const { return m_notice->text(); }

std::string CaptureLibraryView::selectionBarText() const {
    return m_selecting ? m_selectionBar->countText().toStdString() : std::string();
}

bool CaptureLibraryView::showsSelectionCapsule() const { return !m_selecting && m_model.selection().size() >= 2; }

void CaptureLibraryView::setSelecting(bool selecting) {
    m_selecting = selecting;
    m_model.setPicking(selecting);
    if (selecting) {
        m_model.setSelection({});
    } else {
        m_model.collapseSelection();
    }
    m_grid->setSelecting(selecting);
    updateToolbar();
}

void CaptureLibraryView::selectCard(const std::string& id, Qt::KeyboardModifiers modifiers) {
    m_search->clearFocus();
    if (m_selecting) {
        std::set<std::string> selection = m_model.selection();
        if (!selection.erase(id)) selection.insert(id);
        m_model.setSelection(std::move(selection));
        return;
    }
    if (const auto& renaming = m_model.renamingItem(); renaming && renaming->id != id) {
        m_model.setRenamingItem(std::nullopt);
    }
    m_model.select(id, modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
}

void CaptureLibraryView::actOnCard(const std::string& id, CaptureLibraryAction action) {
    m_search->clearFocus();
    m_model.setSelection({id});
    m_actions.perform(action);
}

bool CaptureLibraryView::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::MetaModifier | Qt::AltModifier)) return false;
    if (modifiers & Qt::ControlModifier) {
        // Opening by key as well: without it the keyboard alone could not open a capture.
        if (QKeySequence(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key))) == kOpenCaptureKey) {
            m_actions.perform(CaptureLibraryAction::edit);
            return true;
        }
        switch (key) {
            case Qt::Key_A:
                m_model.selectAll();
                return true;
            case Qt::Key_F:
                m_search->setFocus(Qt::ShortcutFocusReason);
                return true;
            case Qt::Key_C:
                m_actions.perform(CaptureLibraryAction::copy);
                return true;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                m_actions.perform(CaptureLibraryAction::trash);
                return true;
            default:
                return false;
        }
    }
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_actions.perform(CaptureLibraryAction::rename);
            return true;
        case Qt::Key_Space:
            // The card previewed comes into view first, wherever the grid was scrolled to.
            if (m_model.selection().size() == 1) m_grid->scrollToItem(*m_model.selection().begin());
            m_actions.perform(CaptureLibraryAction::preview);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (!m_selecting) return false;
            m_actions.perform(CaptureLibraryAction::trash);
            return true;
        case Qt::Key_Escape:
            if (m_selecting) {
                setSelecting(false);
                return true;
            }
            // The capsule's xmark: several selected go back to one. (In the notch the notch
            // does this before it closes.)
            if (m_layout == LibraryLayout::window && showsSelectionCapsule()) {
                m_model.collapseSelection();
                return true;
            }
            return false;
        case Qt::Key_Left:
        case Qt::Key_Right:
            m_model.moveSelection(key == Qt::Key_Left ? -1 : 1, modifiers.testFlag(Qt::ShiftModifier));
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // A row up or down, as many captures as the grid has columns: the keyboard's way
            // between rows, where Left and Right go one capture at a time.
            const int row = std::max(1, m_grid->columns().count);
            m_model.moveSelection(key == Qt::Key_Up ? -row : row, modifiers.testFlag(Qt::ShiftModifier));
            return true;
        }
        // The card menu for the keyboard, which can't right-click; Menu and Shift+F10 are the
        // desktop's keys for it.
        case Qt::Key_Menu:
            return openCardMenu();
        case Qt::Key_F10:
            return modifiers.testFlag(Qt::ShiftModifier) && openCardMenu();
        default:
            return false;
    }
}

bool CaptureLibraryView::openCardMenu() {
    // The card's own menu, as a right click opens it: its items act on that capture alone, the
    // first selected in grid order when there are several.
    const std::vector<CaptureLibraryItem> selected = m_model.selectedItems();
    if (selected.empty()) return false;
    const std::string id = selected.front().id;
    m_grid->scrollToItem(id);
    QPointer<CaptureCard> card = m_grid->cardFor(id);
    if (!card) return false;
    // Opened once the key has been dealt with, not inside its delivery.
    QTimer::singleShot(0, card, [card] {
        const std::unique_ptr<QMenu> menu = card->makeActionMenu();
        menu->exec(card->mapToGlobal(card->rect().center()));
    });
    return true;
}

void CaptureLibraryView::keepKeysInTheLibrary(const QWidget* leaving) {
    const QWidget* focus = window()->focusWidget();
    if (focus && (focus == leaving || leaving->isAncestorOf(focus))) m_grid->setFocus(Qt::OtherFocusReason);
}

bool CaptureLibraryView::keysGoToGrid() const {
    // The window's own focus widget: the application's is another window's while this one is
    // shown again but not yet active.
    const QWidget* focus = window()->focusWidget();
    return !focus || focus == window() || focus == this || focus == m_grid || m_grid->isAncestorOf(focus);
}

void CaptureLibraryView::updateSearchKeycap() {
    const QFontMetrics metrics = m_search->fontMetrics();
    m_searchClearButton->move(m_search->width() - SearchClearButton::kSize - 6,
                              (m_search->height() - SearchClearButton::kSize) / 2);
    const QSize size = m_searchKeycap->sizeHint();
    m_searchKeycap->setGeometry(m_search->width() - size.width() - 6, (m_search->height() - size.height()) / 2,
                                size.width(), size.height());
    // Where it would run into the placeholder, the key is not shown.
    const int placeholder = metrics.horizontalAdvance(m_search->placeholderText());
    const bool fits = m_search->width() - size.width() - 6 >= kSearchTextLeft + placeholder + kSearchTextRight;
    m_searchKeycapShown->setShown(fits && m_search->text().isEmpty() && !m_search->hasFocus());
    // The text and the focus fade it; room that the layout makes or takes (the window opening
    // or narrowing) shows or hides it at once.
    if (fits != m_searchKeycapFits) m_searchKeycapShown->settle();
    m_searchKeycapFits = fits;
}

bool CaptureLibraryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_toolbar && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        fitToolbar();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                                event->type() == QEvent::Resize)) {
        if (event->type() != QEvent::Resize) static_cast<LibrarySearchField*>(m_search)->followFocus();
        updateSearchKeycap();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !isVisible()) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key a widget ignores travels on to its parents: the first delivery decides, so a Return
    // that a text field passes on after finishing its edit never starts anything here.
    // (The window object sees the key before its widgets do; only widgets count.)
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return QWidget::eventFilter(watched, event);
    if (key == m_lastKey && key->timestamp() == m_lastKeyTime) return QWidget::eventFilter(watched, event);
    m_lastKey = key;
    m_lastKeyTime = key->timestamp();
    // Only keys meant for this view's own window, and never while a text field of that window
    // types: its own focus widget, not the application's, which is another window's (or none)
    // while this window is shown again but not yet made active.
    if (target->window() != window() || isTextInput(target) || isTextInput(window()->focusWidget())) {
        return QWidget::eventFilter(watched, event);
    }
    // The captures' keys only while the captures show: on the Settings page a Space or a
    // Ctrl+Backspace would act on a capture out of sight.
    if (m_pages->currentWidget() != m_capturesPage) return QWidget::eventFilter(watched, event);
    // A control the keyboard has reached (a filter, a button) takes its own Space, Return and
    // arrows; the Library's commands with Ctrl, and Escape, work wherever the focus is.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && key->key() != Qt::Key_Escape && !keysGoToGrid()) return QWidget::eventFilter(watched, event);
    return handleKey(key->key(), key->modifiers()) || QWidget::eventFilter(watched, event);
}

void CaptureLibraryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window opened on the Library gives its keys to the grid (through the view, which holds
    // them while the grid may still be hidden behind the loading state), not to the first filter.
    if (!window()->focusWidget()) setFocus(Qt::OtherFocusReason);
    // The window and the notch share the model; the Library shown last says how it selects.
    m_model.setPicking(m_selecting);
    m_model.refresh();
    if (!m_keysInstalled) {
        qApp->installEventFilter(this);
        m_keysInstalled = true;
    }
}

void CaptureLibraryView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_keysInstalled) {
        qApp->removeEventFilter(this);
        m_keysInstalled = false;
    }
    if (m_selecting) m_model.setPicking(false);
    m_model.setRenamingItem(std::nullopt);
}

void CaptureLibraryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void CaptureLibraryView::placeOverlays() {
    const int barWidth = std::min(620, m_gridArea->width() - 32);
    m_selectionBar->setGeometry((m_gridArea->width() - barWidth) / 2, m_gridArea->height() - 16 - 48, barWidth, 48);
    m_selectionBar->raise();
    // Over the whole Library, sidebar and page: 20 in from its sides.
    m_dropOverlay->setGeometry(20, static_cast<int>(m_topInset - 8), width() - 40,
                               height() - static_cast<int>(m_topInset - 8) - 8);
    m_dropOverlay->raise();
}

void CaptureLibraryView::setDropTargeted(bool targeted) {
    m_dropTargeted = targeted;
    placeOverlays();
    m_dropFade->setShown(targeted);
}

void CaptureLibraryView::dragEnterEvent(QDragEnterEvent* event) {
    if (localFiles(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void CaptureLibraryView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void CaptureLibraryView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    std::vector<fs::path> files = localFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    foundation::log::diagnostic("Library: " + std::to_string(files.size()) + " file(s) dropped");
    m_actions.importDroppedFiles(files);
}

}  // namespace library
