#pragma once

#include "util/system_services.h"

// Shows the busy-cursor stack's shapes as the application's override cursor. It keeps at most
// one entry of its own on Qt's override stack, so Qt's stack stays balanced however the
// busy-cursor stack is driven.
namespace tovik {

class ApplicationCursorDisplay final : public CursorDisplay {
public:
    ApplicationCursorDisplay() = default;
    ~ApplicationCursorDisplay() override;
    ApplicationCursorDisplay(const ApplicationCursorDisplay&) = delete;
    ApplicationCursorDisplay& operator=(const ApplicationCursorDisplay&) = delete;

    CursorShape current() const override { return m_shape; }
    void show(CursorShape shape) override;

private:
    CursorShape m_shape = CursorShape::Default;
    bool m_overriding = false;
};

} // namespace tovik
