#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &folder, QStringView name)
{
    // cleanPath folds the doubled separator after the folder.
    return QDir::cleanPath(folder + u'/' + name.toString().replace(u'\\', u'/'));
}
