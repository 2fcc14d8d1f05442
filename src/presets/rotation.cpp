#include "rotation.h"

#include "countdown/numerictext.h"

#include <limits>

const RotationStop *rotationStop(std::span<const RotationStop> rotation, int position)
{
    if (position < 1 || std::size_t(position) > rotation.size())
        return nullptr;
    return &rotation[std::size_t(position) - 1];
}

int storedRotationPosition(const QString &text)
{
    // Only a change to the store from outside the program leaves such a text;
    // the rotation then starts again at its first map rather than stalling.
    const IntegerResult position = textToInteger(text);
    return position.ok() ? position.value : 1;
}

int nextRotationPosition(std::span<const RotationStop> rotation, int position)
{
    if (position == std::numeric_limits<qint16>::max() || std::size_t(position) == rotation.size())
        return 1;
    return position + 1;
}
