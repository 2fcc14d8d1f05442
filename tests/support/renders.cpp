#include "renders.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

QString saveRender(QWidget *widget, const QString &name)
{
    QString folder = qEnvironmentVariable("VORLENT_RENDER_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}
