#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &folder, QStringView name)
{
    while (name.startsWith(u'\\') || name.startsWith(u'/'))
        name = name.mid(1);
    return QDir::cleanPath(folder + u'/' + name.toString());
}
