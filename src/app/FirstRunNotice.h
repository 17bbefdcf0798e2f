#pragma once

#include <functional>
#include <vector>

#include "notch/NotchNotice.h"
#include "platform/ScreenProvider.h"

namespace platform {
class Defaults;
}

namespace app {

// The notice a first launch posts: where the program lives, which shortcut captures (the one
// the user really has), and a button that opens the Library. A prompt with no time limit.
// `screens` decides the wording: any screen with a camera housing (a top inset) gets the
// notch hint. `openLibrary` is the button's action.
notch::NotchNotice firstRunNotice(const platform::Defaults& defaults,
                                  const std::vector<platform::Screen>& screens,
                                  std::function<void()> openLibrary);

}  // namespace app
