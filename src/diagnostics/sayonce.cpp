/*
 * Prints each distinct message once, remembering its text in a function-local set for the whole
 * run.
 */
#include "sayonce.h"

#include <QSet>
#include <cstdio>

bool sayOnce(const QString &message)
{
    static QSet<QString> said;
    if (said.contains(message))
        return false;
    said.insert(message);
    std::fprintf(stderr, "Vorlent: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    return true;
}
