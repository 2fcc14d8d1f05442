/*
 * Provides no keyboard source: the result is null, with a reason createHotkeyDispatcher can print.
 */
#include "hotkeysource.h"

std::unique_ptr<KeyboardHotkeySource> createKeyboardHotkeySource(const HotkeyBindings &,
                                                                 QString &reason)
{
    reason = QStringLiteral("this build has no hotkey support");
    return nullptr;
}
