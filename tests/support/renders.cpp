#include "renders.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

QString renderFolder()
{
    QString folder = qEnvironmentVariable("VORLENT_RENDER_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    QDir().mkpath(folder);
    return folder;
}

QString saveRender(QWidget *widget, const QString &name)
{
    const QString path = QDir(renderFolder()).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}
