#pragma once

#include "support/GuiApplication.h"

namespace annotation {

using test_support::ensureGuiApplication;

}  // namespace annotation
