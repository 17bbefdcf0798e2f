#pragma once

#include <functional>
#include <optional>

#include "foundation/Uuid.h"
#include "notch/NotchNotice.h"

namespace app {

// Where every module posts its short notices (a failed shortcut, a copied text, a recording
// that can't start). The notch module shows them; the others only see this. Main thread only.
class NoticeBoard {
public:
    virtual ~NoticeBoard() = default;

    virtual void post(notch::NotchNotice notice) = 0;
    // Takes away the shown notice when `id` is none or its id; otherwise does nothing.
    virtual void dismiss(std::optional<foundation::Uuid> id) = 0;
    // Changes what the shown notice says when it is `notice` (the same id); otherwise nothing.
    virtual void update(notch::NotchNotice notice) = 0;

    // post() as the closure that services written before the modules take.
    std::function<void(notch::NotchNotice)> poster() {
        return [this](notch::NotchNotice notice) { post(std::move(notice)); };
    }
};

}  // namespace app
