#include "app/WindowAccessor.h"

#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

namespace {

TEST(WindowAccessorTest, ReportsEachHostingWindowAndItsLoss) {
    testing_support::ensureApplication();
    QWidget first;
    QWidget second;
    auto* view = new QWidget;  // owned by whichever window holds it, finally by `owner`
    std::vector<QWidget*> reported;
    new app::WindowAccessor(*view, [&](QWidget* window) { reported.push_back(window); });
    EXPECT_TRUE(reported.empty());  // a view on its own is in no window

    view->setParent(&first);
    first.show();  // the show passes by the view too, and must not report the window again
    EXPECT_EQ(reported, std::vector<QWidget*>{&first});

    view->setParent(&second);
    EXPECT_EQ(reported, (std::vector<QWidget*>{&first, &second}));

    view->setParent(nullptr);
    EXPECT_EQ(reported, (std::vector<QWidget*>{&first, &second, nullptr}));
    delete view;
}

TEST(WindowAccessorTest, AViewAlreadyInAWindowReportsItAtOnce) {
    testing_support::ensureApplication();
    QWidget window;
    auto* view = new QWidget(&window);
    QWidget* reported = nullptr;
    new app::WindowAccessor(*view, [&](QWidget* w) { reported = w; });
    EXPECT_EQ(reported, &window);
}

}  // namespace
