#include "hotkeybackend.h"

std::shared_ptr<HotkeyBackend> createHotkeyBackend()
{
    reportHotkeysUnavailable(QStringLiteral("this build has no hotkey support"));
    return std::make_shared<HotkeyBackend>();
}
