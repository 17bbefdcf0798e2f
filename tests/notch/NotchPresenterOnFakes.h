#pragma once

#include <memory>

#include <QApplication>

#include "platform/ScreenLookup.h"
#include "foundation/Clock.h"
#include "notch/FakeNotchPanel.h"
#include "notch/NotchPresenter.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenProvider.h"
#include "support/QtTestApplication.h"

namespace notch {

// A notch presenter for the tests of what sits on top of it: a fake clock that also schedules,
// fake screens (none until the test sets them), an in-memory settings store and panels that
// only record. A test fixture derives from it beside testing::Test and reaches the parts by name.
struct NotchPresenterOnFakes {
    QApplication& m_app = testing_support::ensureApplication();
    foundation::FakeClock clock;
    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    platform::Defaults defaults;
    NotchPresenter presenter{{
        .clock = clock,
        .scheduler = clock,
        .screens = lookup,
        .defaults = defaults,
        .makePanel = [](NotchState&, NotchPanelDelegate&) {
            return std::unique_ptr<NotchPanelControl>(std::make_unique<FakeNotchPanel>());
        },
    }};
};

}  // namespace notch
