#pragma once

#include "util/message_dialogs.h"

// The desktop program's dialog service: the program's own message window, and the system's
// question box where one is asked for.
namespace tovik {

class WidgetDialogs final : public DialogService {
public:
    bool show(const MessageRequest& request) override;
};

} // namespace tovik
