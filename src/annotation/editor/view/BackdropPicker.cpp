#include "annotation/editor/view/BackdropPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QConicalGradient>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/BackdropTile.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorFieldControls.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace fs = std::filesystem;
using Wallpaper = BundledWallpapers::Wallpaper;

namespace {

constexpr double kThumbnailSize = 160;

QColor colorOf(const AnnotationBackgroundColor& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); }

// A small text button of the Wallpaper tab: a label, optionally a symbol, on a soft fill.
class TabButton : public QAbstractButton {
public:
    enum class Look { plain, capsule, wide };
    TabButton(const QString& text, std::string symbol, Look look, QWidget* parent)
        : QAbstractButton(parent), m_symbol(std::move(symbol)), m_look(look), m_press(look == Look::wide ? 0.97 : look == Look::capsule ? 0.94 : 0.9, this) {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
        setFont(ui::interfaceFont(look == Look::plain ? 11 : look == Look::capsule ? 11.5 : 12, QFont::Medium));
        m_press.follow(this);
        if (look == Look::wide) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(look == Look::plain ? 18 : look == Look::capsule ? 22 : 28);
    }
    QSize sizeHint() const override {
        const int text = fontMetrics().horizontalAdvance(this->text());
        return {text + symbolRoom() + (m_look == Look::plain ? 4 : 16), height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(ui::kEditorDisabledOpacity);
        m_press.applyTo(p, QRectF(rect()).center());
        const QColor primary = ui::tokens::textPrimary.resolve(this);
        QColor ink = m_look == Look::plain ? ui::tokens::textTertiary.resolve(this)
                     : m_look == Look::capsule ? primary
                                               : ui::tokens::textSecondary.resolve(this);
        if (m_look != Look::plain) {
            QPainterPath fill;
            const double r = m_look == Look::capsule ? height() / 2.0 : 7;
            fill.addRoundedRect(QRectF(rect()), r, r);
            p.fillPath(fill, ui::alpha(primary, m_look == Look::capsule ? 0.08 : 0.05));
        }
        const int text = fontMetrics().horizontalAdvance(this->text());
        const int symbol = symbolRoom();
        double x = (width() - text - symbol) / 2.0;
        if (m_look == Look::capsule && symbol) {
            ui::paintSymbol(p, m_symbol, QRectF(x, (height() - kCapsuleSymbol) / 2.0, kCapsuleSymbol, kCapsuleSymbol),
                            ink, ui::kSymbolSemibold);
            x += symbol;
        }
        p.setPen(ink);
        ui::drawInterfaceText(p, QRectF(x, 0, text + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, this->text(), p.font());
        if (m_look == Look::wide && symbol)
            ui::paintSymbol(p, m_symbol, QRectF(x + text + 4, (height() - 9) / 2.0, 9, 9), ink, ui::kSymbolSemibold);
    }

private:
    // The capsule's symbol, 11, and the 4 between it and the text; the wide look's trailing
    // chevron keeps its room.
    static constexpr int kCapsuleSymbol = 11;
    int symbolRoom() const {
        if (m_symbol.empty()) return 0;
        return m_look == Look::capsule ? kCapsuleSymbol + 4 : 14;
    }

    std::string m_symbol;
    Look m_look;
    ui::EditorPressFeedback m_press;
};

void paintCover(QPainter& p, const QRectF& rect, const QImage& image) {
    const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

}  // namespace

BackdropPicker::BackdropPicker(platform::Defaults& defaults, AnnotationBackgroundStyle selection,
                               std::vector<AnnotationCustomWallpaper> recentImages, Host host, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_selection(std::move(selection)), m_recentImages(std::move(recentImages)),
      m_host(std::move(host)), m_change(new ui::ChangeFade(this)) {
    m_state.favoriteIDs = favoriteIDList(settings::read(m_defaults, settings::favoriteWallpaperIDs).value_or(""));
    // Opens on the tab of the selection, or on Motion while the host's motion backdrop is on.
    m_kind = m_host.motion && m_host.motion->isOn ? BackdropKind::motion : kindFor(m_selection);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(14);
    m_spinnerTick.setInterval(34);
    connect(&m_spinnerTick, &QTimer::timeout, this, [this] {
        for (const auto& tile : m_tiles)
            if (tile) tile->update();
    });
    connect(&m_defaults, &platform::Defaults::changed, this, [this](const QString& key) {
        if (!settings::isKey(key, settings::favoriteWallpaperIDs)) return;
        auto ids = favoriteIDList(settings::read(m_defaults, settings::favoriteWallpaperIDs).value_or(""));
        if (ids == m_state.favoriteIDs) return;
        m_state.favoriteIDs = std::move(ids);
        if (m_kind == BackdropKind::wallpaper) rebuild();
    });
    rebuild();
}

BackdropPicker::~BackdropPicker() {
    m_decodes.cancel();
    m_lifetime.end();
}

void BackdropPicker::setSelection(AnnotationBackgroundStyle selection) {
    if (selection == m_selection) return;
    m_selection = std::move(selection);
    rebuild();
}

void BackdropPicker::setRecentImages(std::vector<AnnotationCustomWallpaper> images) {
    if (images == m_recentImages) return;
    m_recentImages = std::move(images);
    if (m_kind == BackdropKind::image) rebuild();
}

void BackdropPicker::setMotion(std::optional<BackdropMotionTab> motion) {
    const bool wasOn = m_host.motion && m_host.motion->isOn;
    m_host.motion = std::move(motion);
    if (m_host.motion) {
        if (m_host.motion->isOn && !wasOn) m_kind = BackdropKind::motion;
        if (!m_host.motion->isOn && wasOn && m_kind == BackdropKind::motion) m_kind = kindFor(m_selection);
    }
    rebuild();
}

void BackdropPicker::selectKind(BackdropKind kind) {
    m_kind = kind;
    const bool toMotion = kind == BackdropKind::motion;
    if (m_host.motion && m_host.motion->isOn != toMotion && m_host.motion->setOn) m_host.motion->setOn(toMotion);
    rebuildAnimated(ui::SpringCurve{0.18, 0.85, 0});
}

void BackdropPicker::rebuildAnimated(const ui::SpringCurve& spring) {
    m_change->begin(spring, ui::editorReduceMotion());
    rebuild();
}

void BackdropPicker::select(const AnnotationBackgroundStyle& style) {
    if (m_host.onSelect) m_host.onSelect(style);
}

std::vector<ui::BackdropTile*> BackdropPicker::tiles() const {
    std::vector<ui::BackdropTile*> out;
    for (const auto& tile : m_tiles)
        if (tile) out.push_back(tile);
    return out;
}

QAbstractButton* BackdropPicker::button(const QString& text) const {
    if (!m_content) return nullptr;
    for (QAbstractButton* b : m_content->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void BackdropPicker::rebuild() {
    std::vector<BackdropKind> kinds{BackdropKind::wallpaper, BackdropKind::gradient, BackdropKind::color, BackdropKind::image};
    if (m_host.motion) kinds.push_back(BackdropKind::motion);
    std::vector<std::string> titles;
    int selected = -1;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        titles.emplace_back(title(kinds[i]));
        if (kinds[i] == m_kind) selected = static_cast<int>(i);
    }
    // The options change with the Motion tab: the switcher is made anew.
    if (m_tabs) {
        m_tabs->hide();
        m_stack->removeWidget(m_tabs);
        m_tabs->deleteLater();  // it may be the one reporting the click
    }
    m_tabs = new ui::PillPicker(titles, selected, this);
    m_tabs->onSelect = [this, kinds](int index) { selectKind(kinds[static_cast<std::size_t>(index)]); };
    m_stack->insertWidget(0, m_tabs);
    const QPointer<QWidget> wasLent = m_content && m_content == m_lent ? m_lent : nullptr;
    if (m_content) {
        m_content->hide();
        m_stack->removeWidget(m_content);
        if (!wasLent) m_content->deleteLater();
    }
    // A rebuild on the same tab (a new selection, a favourite, a section opened) keeps the tiles'
    // selection moving: a tile whose choice changed starts from its old state, so its ring fades
    // in or out as on a tile that stayed.
    std::map<std::string, bool> wasSelected;
    if (m_builtKind == m_kind)
        for (ui::BackdropTile* tile : tiles()) wasSelected[tile->toolTip().toStdString()] = tile->isSelected();
    m_builtKind = m_kind;
    m_tiles.clear();
    QWidget* content = nullptr;
    switch (m_kind) {
        case BackdropKind::wallpaper: content = buildWallpaperTab(); break;
        case BackdropKind::gradient: content = buildGradientTab(); break;
        case BackdropKind::color: content = buildColorTab(); break;
        case BackdropKind::image: content = buildImageTab(); break;
        case BackdropKind::motion:
            content = m_host.motion && m_host.motion->content ? m_host.motion->content : new QWidget(this);
            break;
    }
    if (wasLent && content != wasLent) {
        wasLent->setParent(m_lender);  // hidden, back with the host
        m_lent = nullptr;
    }
    if (m_kind == BackdropKind::motion && content != m_lent && m_host.motion && content == m_host.motion->content) {
        m_lender = content->parentWidget();
        m_lent = content;
    }
    content->setParent(this);
    m_stack->addWidget(content);
    std::vector<std::pair<ui::BackdropTile*, bool>> changed;
    for (ui::BackdropTile* tile : tiles()) {
        const auto before = wasSelected.find(tile->toolTip().toStdString());
        if (before == wasSelected.end() || before->second == tile->isSelected()) continue;
        changed.emplace_back(tile, tile->isSelected());
        tile->setSelected(before->second);  // not shown yet: at once
    }
    content->show();
    m_content = content;
    for (const auto& [tile, selected] : changed) tile->setSelected(selected);
}

QWidget* BackdropPicker::grid(const std::vector<ui::BackdropTile*>& tiles, int columns, int spacing, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    columns = std::max(1, columns);
    for (int c = 0; c < columns; ++c) layout->setColumnStretch(c, 1);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles[i]->setParent(holder);
        layout->addWidget(tiles[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        m_tiles.emplace_back(tiles[i]);
    }
    return holder;
}

AnnotationWallpaperPreviewCache& BackdropPicker::previews() const {
    return m_host.previews ? *m_host.previews : AnnotationWallpaperPreviewCache::shared();
}

void BackdropPicker::takePreviewLease() {
    if (!m_previewLease) m_previewLease = std::make_unique<BoundedImageCache::Lease>(previews().imageCache());
}

void BackdropPicker::showEvent(QShowEvent* event) {
    takePreviewLease();
    QWidget::showEvent(event);
}

void BackdropPicker::hideEvent(QHideEvent* event) {
    m_previewLease.reset();  // the last lease to go empties the store
    QWidget::hideEvent(event);
}

void BackdropPicker::loadThumbnail(const std::string& key, const fs::path& file) {
    if (m_thumbnails.contains(key)) return;
    m_thumbnails[key] = {};
    if (m_pendingThumbnails++ == 0 && !ui::editorReduceMotion()) {
        m_spinnerClock.start();
        m_spinnerTick.start();
    }
    // Held before asking, so a decode made for a tile is kept for the next picker too.
    takePreviewLease();
    previews().image(
        file, kThumbnailSize, m_decodes, [this, handle = m_lifetime.handle(), key](std::optional<QImage> image) {
            QMetaObject::invokeMethod(qApp, [this, handle, key, image = std::move(image)] {
                if (!handle.isAlive()) return;
                Thumbnail& thumbnail = m_thumbnails[key];
                thumbnail.image = image.value_or(QImage());
                thumbnail.failed = thumbnail.image.isNull();
                for (const auto& tile : m_tiles)
                    if (tile) tile->update();
                if (--m_pendingThumbnails == 0) {
                    m_spinnerTick.stop();
                    emit thumbnailsSettled();
                }
            }, Qt::QueuedConnection);
        });
}

// The picture; a faint fill with a small turning spinner while it is read. An image of the
// user's that can't be read shows black with a warning, as the canvas would show it; a
// built-in wallpaper without a thumbnail shows the grey placeholder.
void BackdropPicker::paintThumbnail(QPainter& p, const QRectF& rect, const std::string& key, bool builtIn) const {
    const auto it = m_thumbnails.find(key);
    if (it != m_thumbnails.end() && !it->second.image.isNull()) {
        paintCover(p, rect, it->second.image);
        return;
    }
    if (it != m_thumbnails.end() && it->second.failed && !builtIn) {
        paintUnreadableWallpaper(p, rect, 18);
        return;
    }
    p.fillRect(rect, QColor(128, 128, 128, 51));
    if (it == m_thumbnails.end() || it->second.failed) return;
    const double side = std::min(12.0, std::min(rect.width(), rect.height()) / 3);
    QRectF spinner(0, 0, side, side);
    spinner.moveCenter(rect.center());
    const double turned = m_spinnerTick.isActive() ? double(m_spinnerClock.elapsed() % ui::kSpinnerTurnMs) /
                                                         ui::kSpinnerTurnMs * 360
                                                   : 0;
    ui::paintSpinner(p, spinner, ui::tokens::textSecondary.resolve(this), turned);
}

ui::BackdropTile* BackdropPicker::pictureTile(const std::string& title, const fs::path& file, bool selected,
                                              QWidget* parent, PictureBadge badge) {
    const std::string key = file.string();
    loadThumbnail(key, file);
    auto* tile = new ui::BackdropTile(title, [this, key, badge](QPainter& p, const QRectF& rect) {
        paintThumbnail(p, rect, key, false);
        if (badge != PictureBadge::desktop) return;
        // The desktop's own picture: a computer on a dark disc, 3 points in from the corner.
        const QRectF disc(rect.left() + 3, rect.bottom() - 3 - 14, 14, 14);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(disc);
        p.restore();
        ui::paintSymbol(p, "desktopcomputer", disc.adjusted(3, 3, -3, -3), Qt::white, ui::kSymbolBold);
    }, parent);
    tile->setSelected(selected);
    return tile;
}

QWidget* BackdropPicker::buildWallpaperTab() {
    auto* tab = new QWidget(this);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const WallpaperSections sections(BundledWallpapers::catalogue(), m_selection);
    const auto families = sections.wallpaperFamilies(m_state);
    const auto visible = sections.visibleFamilies(m_state);
    struct Section {
        std::string key;
        std::vector<Wallpaper> wallpapers;
    };
    std::vector<Section> shown;
    if (auto favorites = sections.wallpapers(std::nullopt, m_state); !favorites.empty())
        shown.push_back({std::string(WallpaperSections::kFavoritesKey), std::move(favorites)});
    for (const auto family : visible) shown.push_back({std::string(BundledWallpapers::title(family)), sections.wallpapers(family, m_state)});

    for (std::size_t s = 0; s < shown.size(); ++s) {
        const Section& section = shown[s];
        auto* box = new QWidget(tab);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        auto* label = new ui::TokenLabel(QString::fromStdString(section.key), ui::tokens::textSecondary, box);
        label->setFont(ui::interfaceFont(12, QFont::Medium));
        header->addWidget(label);
        header->addStretch(1);
        const bool expanded = sections.isFamilyExpanded(section.key, section.wallpapers, m_state);
        if (const auto text = WallpaperSections::expandLabel(section.wallpapers.size(), expanded)) {
            auto* expand = new TabButton(QString::fromStdString(*text), {}, TabButton::Look::plain, box);
            expand->setEnabled(!sections.isExpansionForced(section.key, section.wallpapers, m_state));
            connect(expand, &QAbstractButton::clicked, this, [this, key = section.key] {
                if (!m_state.expandedFamilies.erase(key)) m_state.expandedFamilies.insert(key);
                rebuildAnimated(ui::SpringCurve{0.2, 0.85, 0});
            });
            header->addWidget(expand);
        }
        if (s == 0) {
            auto* shuffle = new TabButton(QStringLiteral("Shuffle"), "dice", TabButton::Look::capsule, box);
            shuffle->setToolTip(QStringLiteral("Pick a random wallpaper"));
            connect(shuffle, &QAbstractButton::clicked, this, &BackdropPicker::pickRandomWallpaper);
            header->addWidget(shuffle);
        }
        stack->addLayout(header);
        std::vector<ui::BackdropTile*> tiles;
        const std::size_t count = expanded || section.wallpapers.size() <= WallpaperSections::kCollapsedCount
                                      ? section.wallpapers.size()
                                      : WallpaperSections::kCollapsedCount;
        for (std::size_t i = 0; i < count; ++i) {
            const Wallpaper wallpaper = section.wallpapers[i];
            const std::string id(wallpaper.id);
            const bool favorite = std::ranges::find(m_state.favoriteIDs, id) != m_state.favoriteIDs.end();
            const auto thumb = wallpaper.thumbnailURL();
            const std::string key = thumb ? thumb->string() : std::string();
            if (thumb) loadThumbnail(key, *thumb);
            auto* tile = new ui::BackdropTile(std::string(wallpaper.title), [this, key, favorite](QPainter& p, const QRectF& rect) {
                paintThumbnail(p, rect, key, true);
                if (favorite) {
                    const QRectF star(rect.right() - 5 - 8, rect.top() + 5, 8, 8);
                    const QImage glyph = ui::symbolPixmap("star.fill", QSize(8, 8), Qt::white, p.device()->devicePixelRatioF(),
                                                          ui::kSymbolBold).toImage();
                    ui::paintShadow(p, glyph, star, ui::ShadowStyle{Qt::black, 0.5, 1.5, QPointF()});
                    ui::paintSymbol(p, "star.fill", star, Qt::white, ui::kSymbolBold);
                }
            }, box);
            tile->setSelected(sections.isSelected(wallpaper));
            connect(tile, &QAbstractButton::clicked, this, [this, wallpaper] {
                if (const auto style = wallpaper.backgroundStyle()) select(*style);
            });
            tile->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(tile, &QWidget::customContextMenuRequested, this, [this, tile, id, favorite](const QPoint& at) {
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                QAction* item = menu->addAction(favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"));
                item->setIcon(QIcon(ui::symbolPixmap(favorite ? "star.slash" : "star", QSize(14, 14),
                                                     ui::tokens::textPrimary.resolve(this), devicePixelRatioF())));
                // Queued: the tile goes away with the rebuild the toggle causes.
                connect(item, &QAction::triggered, this, [this, id] { toggleFavorite(id); }, Qt::QueuedConnection);
                menu->popup(tile->mapToGlobal(at));
            });
            tiles.push_back(tile);
        }
        stack->addWidget(grid(tiles, 6, 6, box));
        column->addWidget(box);
    }
    if (visible.size() < families.size() || m_state.showsAllFamilies) {
        const QString text = m_state.showsAllFamilies
                                 ? QStringLiteral("Fewer wallpapers")
                                 : QString::number(families.size() - visible.size()) + QStringLiteral(" more families");
        auto* more = new TabButton(text, m_state.showsAllFamilies ? "chevron.up" : "chevron.down", TabButton::Look::wide, tab);
        connect(more, &QAbstractButton::clicked, this, [this] {
            m_state.showsAllFamilies = !m_state.showsAllFamilies;
            rebuildAnimated(ui::SpringCurve{0.22, 0.85, 0});
        });
        column->addWidget(more);
    }
    if (m_pendingThumbnails == 0) QMetaObject::invokeMethod(this, &BackdropPicker::thumbnailsSettled, Qt::QueuedConnection);
    return tab;
}

QWidget* BackdropPicker::buildGradientTab() {
    std::vector<ui::BackdropTile*> tiles;
    for (const AnnotationBackgroundGradient& gradient : AnnotationBackgroundGradient::presets()) {
        auto* tile = new ui::BackdropTile(gradient.title, [gradient](QPainter& p, const QRectF& rect) {
            QLinearGradient fill(rect.left() + gradient.startPoint.x * rect.width(), rect.top() + gradient.startPoint.y * rect.height(),
                                 rect.left() + gradient.endPoint.x * rect.width(), rect.top() + gradient.endPoint.y * rect.height());
            const std::size_t n = gradient.colors.size();
            for (std::size_t i = 0; i < n; ++i) fill.setColorAt(n > 1 ? double(i) / double(n - 1) : 0, colorOf(gradient.colors[i]));
            p.fillRect(rect, fill);
        });
        const auto style = AnnotationBackgroundStyle::gradient(gradient);
        tile->setSelected(m_selection == style);
        connect(tile, &QAbstractButton::clicked, this, [this, style] { select(style); });
        tiles.push_back(tile);
    }
    return grid(tiles, m_host.columnCount, 8, this);
}

QWidget* BackdropPicker::buildColorTab() {
    std::vector<ui::BackdropTile*> tiles;
    for (const AnnotationBackgroundColor& color : backdropColorPresets()) {
        auto* tile = new ui::BackdropTile(color.title, [color](QPainter& p, const QRectF& rect) { p.fillRect(rect, colorOf(color)); });
        const auto style = AnnotationBackgroundStyle::solid(color);
        tile->setSelected(m_selection == style);
        connect(tile, &QAbstractButton::clicked, this, [this, style] { select(style); });
        tiles.push_back(tile);
    }
    const auto custom = customBackdropColor(m_selection);
    auto* any = new ui::BackdropTile("Any color\u2026", [custom](QPainter& p, const QRectF& rect) {
        // Qt's conical gradient runs counter-clockwise; the wheel reads clockwise from the right.
        QConicalGradient wheel(rect.center(), 0);
        const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, QColor(128, 0, 128), Qt::red};
        for (int i = 0; i < 7; ++i) wheel.setColorAt(1 - i / 6.0, stops[i]);
        p.fillRect(rect, wheel);
        if (custom) {
            p.setPen(Qt::NoPen);
            p.setBrush(colorOf(*custom));
            p.drawEllipse(rect.adjusted(10, 10, -10, -10));
        }
    });
    any->setSelected(custom.has_value());
    connect(any, &QAbstractButton::clicked, this, &BackdropPicker::openColorPanel);
    tiles.push_back(any);
    return grid(tiles, m_host.columnCount, 8, this);
}

void BackdropPicker::openColorPanel() {
    const AnnotationBackgroundColor* solid = m_selection.solidColor();
    const AnnotationBackgroundColor start = solid ? *solid : backdropColorPresets()[3];
    ui::AnnotationColorPanelBridge::shared().present(colorOf(start), this, [this](const QColor& color) {
        select(AnnotationBackgroundStyle::solid(AnnotationBackgroundColor::fromCustomColor(color)));
    });
}

QWidget* BackdropPicker::buildImageTab() {
    auto* tab = new QWidget(this);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* choose = new ui::EditorSoftButton("Choose Image\u2026", "photo.badge.plus", ui::EditorSoftButton::Role::normal, false, tab);
    connect(choose, &QAbstractButton::clicked, this, [this] {
        if (m_host.onPickImage) m_host.onPickImage();
    });
    column->addWidget(choose);
    std::optional<AnnotationCustomWallpaper> desktop;
    if (m_host.desktopPicture)
        if (const auto file = m_host.desktopPicture()) desktop = AnnotationCustomWallpaper{*file};
    const auto pictures = imageTabPictures(m_recentImages, desktop);
    if (pictures.empty() && !desktop) {
        column->addWidget(ui::makeInspectorNote("Images you choose show up here to use again.", tab));
        return tab;
    }
    std::vector<ui::BackdropTile*> tiles;
    const auto add = [&](const std::string& title, const AnnotationCustomWallpaper& picture, PictureBadge badge) {
        const auto style = AnnotationBackgroundStyle::customWallpaper(picture);
        auto* tile = pictureTile(title, picture.url, m_selection == style, tab, badge);
        connect(tile, &QAbstractButton::clicked, this, [this, style] { select(style); });
        tiles.push_back(tile);
    };
    if (desktop) add("This computer", *desktop, PictureBadge::desktop);
    for (const AnnotationCustomWallpaper& picture : pictures) add(picture.url.stem().string(), picture, PictureBadge::none);
    column->addWidget(grid(tiles, m_host.columnCount, 8, tab));
    return tab;
}

void BackdropPicker::pickRandomWallpaper() {
    const WallpaperSections sections(BundledWallpapers::catalogue(), m_selection);
    const auto wallpaper = sections.randomWallpaper(m_random);
    if (!wallpaper) return;
    if (const auto style = wallpaper->backgroundStyle()) select(*style);
}

void BackdropPicker::toggleFavorite(const std::string& id) {
    m_state.favoriteIDs = toggledFavorite(m_state.favoriteIDs, id);
    settings::write(m_defaults, settings::favoriteWallpaperIDs, joinedFavoriteIDs(m_state.favoriteIDs));
    rebuildAnimated(ui::SpringCurve{0.18, 0.85, 0});
}

}  // namespace annotation
