#pragma once

namespace est03::ui {

// Wait cursor for the length of a scope, restored also when the scope is left by an error.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace est03::ui
