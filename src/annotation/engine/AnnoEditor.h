#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoInteraction.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/AnnotationSwatch.h"
#include "annotation/engine/AnnotationTool.h"
#include "annotation/engine/ArrowBinding.h"
#include "annotation/engine/Box.h"
#include "annotation/engine/Mat.h"
#include "annotation/engine/ShapeProps.h"
#include "annotation/engine/Vec.h"

namespace annotation {

// Where the picture is shown: `imageFrame` in view points, the picture's size in page units.
struct AnnoViewport {
    Box imageFrame;
    double imageWidth = 0;
    double imageHeight = 0;

    bool operator==(const AnnoViewport&) const = default;
    // View points per page unit; 1 while either width is not positive.
    double scale() const;
};

// Present while the canvas view shows a canvas surface beside the picture.
struct AnnoSurfaceMapping {
    // A point of the picture surface on the canvas surface, or nothing where it has no place.
    std::function<std::optional<Vec>(const Vec&)> pictureToCanvas;
};

// What a press would do where the pointer is; the canvas picks its cursor from it.
enum class AnnoPointerHint { grab, place, plain };

// The style that new marks receive. Set by the owner from its panels; every number is finite.
struct AnnoCurrentStyle {
    AnnotationSwatch currentSwatch = AnnotationSwatch::defaultRed();
    double currentStrokeWidth = 4;  // for a picture whose larger side is 900 pixels
    double currentRedactionDensity = 0.55;
    double currentTextFontSize = 48;
    AnnoFontFamily currentFontFamily = AnnoFontFamily::pro;
    bool currentTextIsBold = true;
    bool currentTextIsItalic = false;
    bool currentTextIsUnderline = false;
    TextAlign currentTextAlign = TextAlign::start;
    Arrowhead currentArrowheadStart = Arrowhead::none;
    Arrowhead currentArrowheadEnd = Arrowhead::arrow;
    DashStyle currentDash = DashStyle::draw;
    bool currentArrowCurved = true;
    bool currentBoxRounded = false;
    AnnotationSwatch currentMarkerSwatch{"yellow", "Yellow", 1, 0.82, 0.18, 1};
    double currentMagnifierZoom = 2;
    double currentNumberedScale = 0.039;  // badge diameter over the picture's larger side

    bool operator==(const AnnoCurrentStyle&) const = default;
    bool isFinite() const;
};

// The one mutable object of the annotation engine: the document, the selection, the viewport,
// the tool and style of new marks, in-place text editing and whole-document snapshot undo.
// Every change to shapes records one undo step before its first change and none when nothing
// changes, so Undo never lands on a step equal to the document. Numbers that enter from
// outside (viewport, style values, pointer points, lens bounds) must be finite: a non-finite
// one is refused and changes nothing. Main thread only.
class AnnoEditor {
public:
    static constexpr std::size_t kUndoLimit = 200;

    using EditingTextObserver = std::function<void(const std::optional<AnnoShapeID>&)>;
    // Answers the page rectangle magnifiers must stay in, or nothing for no limit.
    using LensBoundsProvider = std::function<std::optional<Box>()>;

    explicit AnnoEditor(AnnoTextMetrics& metrics = AnnoTextMetrics::shared());
    AnnoEditor(const AnnoEditor&) = delete;
    AnnoEditor& operator=(const AnnoEditor&) = delete;

    AnnoDocument& document() { return m_document; }
    const AnnoDocument& document() const { return m_document; }

    // --- state -------------------------------------------------------------------------
    const AnnoViewport& viewport() const { return m_viewport; }
    // False (and nothing changes) when a number is not finite.
    bool setViewport(const AnnoViewport& viewport);
    const AnnoCurrentStyle& currentStyle() const { return m_style; }
    bool setCurrentStyle(const AnnoCurrentStyle& style);
    std::optional<std::int64_t> numberedStartValue() const { return m_numberedStartValue; }
    void setNumberedStartValue(std::optional<std::int64_t> value) { m_numberedStartValue = value; }
    void setLensBounds(LensBoundsProvider provider) { m_lensBounds = std::move(provider); }
    void setOnChange(std::function<void()> callback) { m_onChange = std::move(callback); }

    const std::optional<AnnoSurfaceMapping>& surfaceMapping() const { return m_surfaceMapping; }
    void setSurfaceMapping(std::optional<AnnoSurfaceMapping> mapping);
    // The surface the shape lives on: the picture without a mapping, and always for covers,
    // highlights and magnifiers; else its own layer.
    AnnoShapeLayer shapeSurface(const AnnoShape& shape) const;

    const std::optional<Box>& brush() const { return m_brush; }
    const std::optional<AnnoShapeID>& hintedBindingId() const { return m_hintedBindingId; }

    // --- tool and selection ------------------------------------------------------------
    AnnotationTool tool() const { return m_tool; }
    // A different tool ends text editing, and empties the selection unless it is `select`.
    void setTool(AnnotationTool tool);
    const AnnoShapeIDSet& selectedIds() const { return m_selectedIds; }
    void setSelectedIds(AnnoShapeIDSet ids) { m_selectedIds = std::move(ids); }
    std::vector<AnnoShape> selectedShapes() const;
    void selectAll();
    void clearSelection();
    bool shapeExists(const AnnoShapeID& id) const;

    // --- text editing ------------------------------------------------------------------
    const std::optional<AnnoShapeID>& editingTextId() const { return m_editingTextId; }
    void setEditingTextObserver(const void* owner, EditingTextObserver observer);
    void removeEditingTextObserver(const void* owner);
    void notifyEditingTextObservers(const std::optional<AnnoShapeID>& id);
    // Starts in-place editing of an existing text shape and selects it. Notifies.
    void beginTextEditing(const AnnoShapeID& id);
    // Replaces the text of a text shape, keeping its aligned edge or centre in place. The
    // first change of an edit records the undo step (the document as editing began, so for
    // a new text the step also undoes its creation); later keystrokes add none. Notifies.
    void setText(const std::string& text, const AnnoShapeID& id);
    // Ends in-place editing: an edited text left empty is removed (no undo step of its own),
    // observers hear of the end, the text tools give way to `select`. Notifies.
    void endTextEditing();
    // Where the editing view should put its caret next; it clears the request once served.
    const std::optional<AnnoCaretRequest>& caretRequest() const { return m_caretRequest; }
    void setCaretRequest(std::optional<AnnoCaretRequest> request) {
        m_caretRequest = std::move(request);
    }

    // --- undo --------------------------------------------------------------------------
    // Records the document as an undo step (at most 200 kept) and empties redo.
    void pushUndo();
    void undo();
    void redo();
    const std::vector<AnnoDocument::Snapshot>& undoStack() const { return m_undoStack; }
    const std::vector<AnnoDocument::Snapshot>& redoStack() const { return m_redoStack; }
    // A gesture records its step lazily: `beginGesture()` keeps the document as it is at the
    // press; `recordGestureChange()` turns that into the undo step at the first change, once.
    // A gesture that changes nothing leaves both stacks as they were.
    void beginGesture();
    void recordGestureChange();
    // Loads new contents: selection, editing and both histories are emptied. Notifies.
    void replaceDocument(std::vector<AnnoShape> shapes, std::vector<ArrowBinding> bindings);

    // --- queries -----------------------------------------------------------------------
    std::optional<AnnoSelectionBounds> selectionBounds(const std::vector<AnnoShape>& shapes);
    // Pointer distance that still hits, in page units: 8 view points, never under 4.
    double hitTolerance() const;
    // The topmost shape under the pointer, the canvas surface before the picture below it.
    std::optional<AnnoShape> hitTest(const PointerInfo& pointer);
    std::optional<AnnoShape> hitTest(const std::vector<AnnoShape>& shapes, const Vec& point);
    AnnoPointerHint pointerHint(const PointerInfo& pointer);
    std::vector<AnnoShape> shapesInBrush(const Box& brush, AnnoShapeLayer surface);

    // --- style of the selection (each one undo step when something changes) -------------
    void setSelectedSwatch(const AnnotationSwatch& swatch);
    void setSelectedMarkerSwatch(const AnnotationSwatch& swatch);
    bool setSelectedStrokeWidth(double width);
    bool setSelectedRedactionDensity(double density);
    void setSelectedArrowCurved(bool curved);
    void setSelectedArrowTwoHeads(bool twoHeads);
    bool setSelectedBoxRounded(bool rounded, double radius);
    void stepSelectedNumbers(std::int64_t delta);
    bool setSelectedNumberedDiameter(double diameter);
    bool setSelectedMagnifierZoom(double zoom);
    bool setSelectedTextFontSize(double size);
    void setSelectedTextBold(bool bold);
    void setSelectedTextItalic(bool italic);
    void setSelectedTextUnderline(bool underline);
    // Centre → middle, right → end, anything else → start.
    void setSelectedTextAlign(Qt::Alignment alignment);
    void setSelectedFontFamily(AnnoFontFamily family);
    void setSelectedDash(DashStyle dash);

    // --- arrow binding and lens bounds ----------------------------------------------------
    // Binds that end of the arrow to the topmost shape at the page point that can hold it
    // (not arrows, covers or highlights; same layer class), or unbinds it; sets the hint.
    void bindArrowTerminal(const AnnoShapeID& arrowId, ArrowTerminal terminal, bool isPrecise,
                           const Vec& at);
    // Narrows a move so every box stays inside the lens bounds; a box wider than them is
    // centred on them.
    std::pair<double, double> clampDeltaToLens(const std::vector<Box>& boxes, double dx,
                                               double dy) const;
    std::pair<double, double> magnifierLensDelta(const std::vector<AnnoShapeID>& ids, double dx,
                                                 double dy);
    // Shrinks a magnifier about its centre until it fits the lens bounds, then moves it in.
    void fitMagnifierToLens(const AnnoShapeID& id);

    // --- pointer gestures ---------------------------------------------------------------
    const AnnoInteraction& interaction() const { return m_interaction; }
    AnnoShapeLayer interactionSurface() const { return m_interactionSurface; }
    AnnoShapeLayer newShapeLayer() const { return m_newShapeLayer; }
    // A sample whose points are not finite is ignored.
    void pointerDown(const PointerInfo& pointer);
    void pointerMove(const PointerInfo& pointer);
    void pointerUp(const PointerInfo& pointer);
    std::int64_t nextNumberedValue() const;
    // Numbers the badges 1, 2, 3 … in document order; one undo step when any number changes.
    void renumberNumberedShapes();
    // One move step of `translating`: every moved shape at its start position plus the delta.
    void translateSelection(const PointerInfo& press,
                            const std::unordered_map<AnnoShapeID, Vec>& initial,
                            const PointerInfo& pointer);

    // --- handles and transforms -----------------------------------------------------------
    static constexpr double kHandleHitRadius = 9;     // view points
    static constexpr double kRotateHandleOffset = 14;  // view points outside the corner
    // The one surface of the selection (picture when it is empty), nothing when it has two.
    std::optional<AnnoShapeLayer> selectionSurface() const;
    // The page point in view points of the viewport.
    Vec viewPoint(const Vec& page) const;
    // Where each handle of the current selection sits, in view points, in hit-test order:
    // a lone arrow's start, middle and end; else eight resize and four rotate handles.
    std::vector<std::pair<AnnoSelectionHandle, Vec>> handlePositions();
    // The handle within 9 view points of the view point, the first in hit-test order.
    std::optional<AnnoSelectionHandle> handle(const Vec& viewPoint);
    // Starts the drag of a handle from a press read on the selection's surface.
    void beginHandleDrag(const AnnoSelectionHandle& handle, const AnnoSelectionBounds& bounds,
                         const PointerInfo& reading);
    // One step of a resize: the press state scaled about the handle's anchor; Shift keeps the
    // aspect on corners; magnifiers are kept inside the lens bounds.
    void resizeSelection(const AnnoSelectionHandle& handle, const AnnoSelectionBounds& bounds,
                         const AnnoDocument::Snapshot& initial, const PointerInfo& reading);
    void applyResize(const AnnoSelectionHandle& handle, const AnnoSelectionBounds& bounds,
                     double scaleX, double scaleY, const Vec& anchor);
    // One step of a rotation: the press state turned about `center`; Shift snaps to 15°.
    void rotateSelection(const AnnoDocument::Snapshot& initial, const PointerInfo& reading,
                         const Vec& center, double startAngle);
    // One step of an arrow handle: moves and binds an end, or bends the arrow (0 below 4).
    void dragArrowHandle(const AnnoShapeID& id, const AnnoSelectionHandle& handle,
                         const PointerInfo& reading);

private:
    void pushSnapshot(AnnoDocument::Snapshot snapshot);
    void createShape(const PointerInfo& pointer);
    void pressWithSelect(const PointerInfo& pointer);
    // The text-press rule: starts `pressingText` when a press on a text mark asks for a caret.
    bool pressText(const PointerInfo& pointer, const AnnoShape& hit);
    // Records the gesture's step when the document now differs from the press.
    void recordGestureChangeIfChanged();
    void restore(const AnnoDocument::Snapshot& snapshot);
    // Whether every selected magnifier lies inside the lens bounds grown by 0.5.
    bool lensesInside(const Box& bounds);
    // The pointer as read on one surface; nothing for the picture when it is off the picture.
    std::optional<PointerInfo> reading(const PointerInfo& pointer, AnnoShapeLayer surface) const;
    void notify();
    // After an undo or a redo: ends a text being typed and tells the change once.
    void finishHistoryStep();
    std::optional<Box> lensRect() const;
    // Changes every selected shape by `rule`; one undo step and one notification when any
    // shape changed, nothing at all otherwise.
    void applyToSelection(const std::function<void(AnnoShape&)>& rule);
    std::optional<AnnoShape> hitOnSurface(AnnoShapeLayer surface, const Vec& point);

    AnnoDocument m_document;
    AnnoShapeIDSet m_selectedIds;
    AnnoViewport m_viewport;
    AnnotationTool m_tool = AnnotationTool::rectangle;
    AnnoCurrentStyle m_style;
    std::optional<std::int64_t> m_numberedStartValue;
    LensBoundsProvider m_lensBounds;
    std::optional<AnnoShapeID> m_editingTextId;
    std::map<const void*, EditingTextObserver> m_editingTextObservers;
    std::optional<AnnoSurfaceMapping> m_surfaceMapping;
    std::optional<Box> m_brush;
    std::optional<AnnoShapeID> m_hintedBindingId;
    std::vector<AnnoDocument::Snapshot> m_undoStack;
    std::vector<AnnoDocument::Snapshot> m_redoStack;
    std::optional<AnnoDocument::Snapshot> m_gestureStart;
    // A new text's document before its creation, until its first change records it.
    std::optional<AnnoDocument::Snapshot> m_textEditStart;
    // The current text edit has not recorded its step yet.
    bool m_textEditPending = false;
    std::optional<AnnoCaretRequest> m_caretRequest;
    AnnoInteraction m_interaction;
    AnnoShapeLayer m_interactionSurface = AnnoShapeLayer::picture;
    AnnoShapeLayer m_newShapeLayer = AnnoShapeLayer::picture;
    std::function<void()> m_onChange;
};

}  // namespace annotation
