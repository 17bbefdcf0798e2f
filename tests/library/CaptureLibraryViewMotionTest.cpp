// The Library's small motions, stepped on a fake motion clock: the selection counts' roll, the
// notice pill's cases, the search field's clear button, key cap and focus, and the Select button.
#include <QAbstractButton>
#include <QPointer>

#include <algorithm>

#include "library/view/CaptureLibraryView.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/RollingText.h"

#include "CaptureLibraryViewFixture.h"

namespace library {
namespace {

// The view made on the fake motion clock, with motion on unless a test reduces it.
class LibraryMotionTest : public CaptureLibraryViewTest {
protected:
    void SetUp() override {
        ui::useMotionClock(&m_motion);
        m_reduced = ui::editorReduceMotion();
        ui::setEditorReduceMotion(false);
        CaptureLibraryViewTest::SetUp();
        show(fourKinds());
    }
    void TearDown() override {
        CaptureLibraryViewTest::TearDown();
        ui::setEditorReduceMotion(m_reduced);
        ui::useMotionClock(nullptr);
    }

    std::string id(std::size_t index) const { return m_model->visibleItems().at(index).id; }

    foundation::FakeClock m_motion;
    bool m_reduced = false;
};

// The capsule's and the selection bar's counts roll their digits as the number changes, eased
// out over 0.12 s; a count that comes in with its bar is simply there, and under reduce motion
// a new count is there at once.
TEST_F(LibraryMotionTest, SelectionCountsRollTheirDigits) {
    auto* capsule = m_view->findChild<LibrarySelectionCapsule*>();
    auto* bar = m_view->findChild<LibrarySelectionBar*>();
    ASSERT_NE(capsule, nullptr);
    ASSERT_NE(bar, nullptr);
    ui::TextRoll& count = capsule->countRoll();
    m_model->setSelection({id(0), id(1)});
    EXPECT_EQ(count.text(), "2 selected");
    EXPECT_FALSE(count.isRolling()) << "it comes in with the capsule";
    auto* shown = capsule->findChild<ui::AppearTransition*>();
    m_motion.advance(1);
    shown->tick();
    const QImage two = capsule->grab().toImage();

    m_model->setSelection({id(0), id(1), id(2)});
    EXPECT_EQ(count.text(), "3 selected");
    ASSERT_TRUE(count.isRolling());
    EXPECT_EQ(capsule->grab().toImage(), two) << "the old digit is still in place as the roll starts";
    m_motion.advance(0.06);
    count.tick();
    EXPECT_GT(count.progress(), 0);
    EXPECT_LT(count.progress(), 1);
    const QImage rolling = capsule->grab().toImage();
    m_motion.advance(0.07);
    count.tick();
    EXPECT_FALSE(count.isRolling()) << "in after 0.12 s";
    EXPECT_NE(rolling, two);
    EXPECT_NE(rolling, capsule->grab().toImage());

    m_view->setSelecting(true);
    ui::TextRoll& barCount = bar->countRoll();
    EXPECT_EQ(barCount.text(), "Select captures");
    EXPECT_FALSE(barCount.isRolling()) << "it comes in with the bar";
    m_model->setSelection({id(1)});
    EXPECT_EQ(barCount.text(), "1 selected");
    EXPECT_TRUE(barCount.isRolling());

    ui::setEditorReduceMotion(true);
    m_model->setSelection({id(1), id(2)});
    EXPECT_EQ(barCount.text(), "2 selected");
    EXPECT_FALSE(barCount.isRolling());
}

// Each case of the notice comes in growing from 0.92 about its centre as it fades in and goes
// out the same way, eased out over 0.12 s: a status, an error that takes its place (the status
// leaves as the error comes), the error dismissed. The selection capsule takes the slot at
// once; under reduce motion a notice is there at once.
TEST_F(LibraryMotionTest, EachNoticeComesAndGoesWithAScaleAndAFade) {
    auto* pill = m_view->findChild<LibraryNoticePill*>();
    ASSERT_NE(pill, nullptr);
    ui::AppearTransition& presence = *pill->presence();
    const auto frame = [&](double seconds) {
        m_motion.advance(seconds);
        presence.tick();
    };
    EXPECT_FALSE(pill->isVisible());
    m_model->showStatus("Copied");
    EXPECT_TRUE(pill->isVisible());
    EXPECT_TRUE(presence.isMoving());
    EXPECT_EQ(presence.opacity(), 0);
    EXPECT_DOUBLE_EQ(presence.scale(), 0.92);
    EXPECT_NE(pill->graphicsEffect(), nullptr);
    frame(0.06);
    EXPECT_GT(presence.opacity(), 0);
    EXPECT_LT(presence.opacity(), 1);
    EXPECT_GT(presence.scale(), 0.92);
    EXPECT_LT(presence.scale(), 1);
    frame(0.07);
    EXPECT_FALSE(presence.isMoving()) << "in after 0.12 s";
    EXPECT_EQ(pill->graphicsEffect(), nullptr) << "at rest it draws itself";

    m_model->setErrorMessage("Only pictures and videos can be added.");
    const auto leaving = pill->parentWidget()->findChildren<ui::LeavingPicture*>();
    ASSERT_EQ(leaving.size(), 1);
    QPointer<ui::LeavingPicture> status = leaving.front();
    EXPECT_EQ(status->geometry().topLeft(), pill->geometry().topLeft());
    EXPECT_EQ(presence.opacity(), 0) << "the error comes in anew";
    frame(0.2);
    waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return status.isNull();
    });
    EXPECT_FALSE(presence.isMoving());

    m_clock.advance(1.8);  // the status behind the error has had its time
    m_model->setErrorMessage(std::nullopt);
    EXPECT_TRUE(pill->isVisible()) << "on its way out";
    EXPECT_FALSE(presence.isShown());
    frame(0.2);
    EXPECT_FALSE(pill->isVisible());

    m_model->showStatus("Exported");
    m_model->setSelection({id(0), id(1)});
    EXPECT_FALSE(pill->isVisible()) << "the capsule takes the slot at once";
    m_model->setSelection({});
    EXPECT_TRUE(pill->isVisible());
    EXPECT_FALSE(presence.isMoving());

    m_clock.advance(1.8);  // the status has had its time
    frame(0.2);
    EXPECT_FALSE(pill->isVisible());
    ui::setEditorReduceMotion(true);
    m_model->showStatus("Exported");
    EXPECT_TRUE(pill->isVisible());
    EXPECT_FALSE(presence.isMoving());
}

// Typing a letter brings the clear button in, scaling from 0.6 about its centre as it fades in,
// eased out over 0.12 s; clearing takes it out the same way. Under reduce motion it is there and
// gone at once.
TEST_F(LibraryMotionTest, TheSearchClearButtonScalesInAndOut) {
    QLineEdit& field = m_view->searchField();
    QAbstractButton* clear = nullptr;
    for (auto* button : field.findChildren<QAbstractButton*>())
        if (button->toolTip() == "Clear search") clear = button;
    ASSERT_NE(clear, nullptr);
    auto* shown = clear->findChild<ui::AppearTransition*>();
    ASSERT_NE(shown, nullptr);
    const auto frame = [&](double seconds) {
        m_motion.advance(seconds);
        shown->tick();
    };
    EXPECT_FALSE(clear->isVisible());
    const auto type = [&](const QString& letter) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, letter);
        QApplication::sendEvent(&field, &key);
    };
    type("s");
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(shown->opacity(), 0);
    EXPECT_DOUBLE_EQ(shown->scale(), 0.6);
    EXPECT_LE(clear->geometry().right(), field.width() - 6) << "at the field's right end";
    frame(0.06);
    EXPECT_GT(shown->scale(), 0.6);
    EXPECT_LT(shown->scale(), 1);
    EXPECT_GT(shown->opacity(), 0);
    frame(0.07);
    EXPECT_FALSE(shown->isMoving());

    clear->click();
    EXPECT_EQ(m_model->searchText(), "");
    EXPECT_TRUE(clear->isVisible()) << "on its way out";
    frame(0.06);
    EXPECT_LT(shown->scale(), 1);
    frame(0.07);
    EXPECT_FALSE(clear->isVisible());

    ui::setEditorReduceMotion(true);
    type("s");
    EXPECT_TRUE(clear->isVisible());
    EXPECT_FALSE(shown->isMoving());
}

// A click into the empty field fades the key cap out while the glass darkens and the capsule
// takes its focused fill and accent border, all eased out over 0.12 s; under reduce motion the
// unfocused look and the key cap are back at once.
TEST_F(LibraryMotionTest, TheSearchFieldEasesIntoFocus) {
    QLineEdit& field = m_view->searchField();
    auto* keycap = field.findChild<LibraryKeycap*>();
    ASSERT_NE(keycap, nullptr);
    auto* keycapShown = keycap->findChild<ui::AppearTransition*>();
    auto* focusLook = field.findChild<ui::MotionAnimation*>("focusLook");
    ASSERT_NE(keycapShown, nullptr);
    ASSERT_NE(focusLook, nullptr);
    const auto frame = [&](double seconds) {
        m_motion.advance(seconds);
        keycapShown->tick();
        focusLook->tick();
    };
    const auto glass = [&] { return searchGlassAlpha(field); };
    // The capsule's top edge and the fill just under it, in the middle of the field.
    const auto capsule = [&] {
        const QImage image = field.grab().toImage();
        return std::pair{image.pixel(image.width() / 2, 0), image.pixel(image.width() / 2, 3)};
    };
    ASSERT_TRUE(keycap->isVisible());
    const int unfocusedGlass = glass();
    const auto unfocused = capsule();

    QApplication::setActiveWindow(m_view.get());
    field.setFocus();
    ASSERT_TRUE(field.hasFocus());
    EXPECT_TRUE(keycap->isVisible()) << "it fades out";
    EXPECT_EQ(capsule(), unfocused) << "the look sets out from where it was";
    frame(0.06);
    EXPECT_GT(keycapShown->opacity(), 0);
    EXPECT_LT(keycapShown->opacity(), 1);
    const int midGlass = glass();
    const auto mid = capsule();
    frame(0.07);
    EXPECT_FALSE(keycap->isVisible());
    EXPECT_FALSE(focusLook->isMoving());
    const auto focused = capsule();
    EXPECT_GT(midGlass, unfocusedGlass);
    EXPECT_LT(midGlass, glass());
    EXPECT_NE(mid.first, unfocused.first);
    EXPECT_NE(mid.first, focused.first);
    EXPECT_NE(mid.second, unfocused.second);
    EXPECT_NE(mid.second, focused.second);

    ui::setEditorReduceMotion(true);
    field.clearFocus();
    EXPECT_TRUE(keycap->isVisible());
    EXPECT_FALSE(keycapShown->isMoving());
    EXPECT_FALSE(focusLook->isMoving());
    EXPECT_EQ(glass(), unfocusedGlass);
    EXPECT_EQ(capsule(), unfocused);
}

// Select ⇄ Done eases over 0.12 s: the capsule fades, the colour turns from ink to accent, the
// words cross-fade and the width goes from one's to the other's. Under reduce motion, at once.
TEST_F(LibraryMotionTest, TheSelectButtonEasesBetweenSelectAndDone) {
    auto* button = m_view->findChild<LibrarySelectButton*>();
    ASSERT_NE(button, nullptr);
    ui::MotionAnimation& look = button->look();
    const auto frame = [&](double seconds) {
        m_motion.advance(seconds);
        look.tick();
    };
    const QImage select = button->grab().toImage();
    const int selectWidth = button->sizeHint().width();

    button->click();
    EXPECT_TRUE(m_view->isSelecting());
    EXPECT_EQ(button->text(), "Done");
    EXPECT_EQ(button->toolTip(), "Stop selecting");
    EXPECT_EQ(button->grab().toImage(), select) << "it sets out from Select's look";
    frame(0.06);
    const QImage mid = button->grab().toImage();
    const int midWidth = button->sizeHint().width();
    frame(0.07);
    EXPECT_FALSE(look.isMoving());
    const QImage done = button->grab().toImage();
    const int doneWidth = button->sizeHint().width();
    EXPECT_NE(mid, select);
    EXPECT_NE(mid, done);
    EXPECT_NE(doneWidth, selectWidth);
    EXPECT_GT(midWidth, std::min(selectWidth, doneWidth));
    EXPECT_LT(midWidth, std::max(selectWidth, doneWidth));

    ui::setEditorReduceMotion(true);
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(button->text(), "Select");
    EXPECT_FALSE(look.isMoving());
    QCoreApplication::processEvents();  // the toolbar takes the new width
    EXPECT_EQ(button->grab().toImage(), select);
}

}  // namespace
}  // namespace library
