#include "hotkeybackend.h"

std::shared_ptr<HotkeyBackend> createKeyboardHotkeyBackend(QString &reason)
{
    reason = QStringLiteral("this build has no hotkey support");
    return nullptr;
}
