#include "frmabout.h"

#include "artwork/artwork.h"
#include "programinfo.h"

#include <QDate>
#include <QLocale>

frmAbout::frmAbout()
{
    setupUi(this);
    // A fixed border without the help button of dialogs.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    picIcon->setPixmap(QPixmap::fromImage(programIcon()));
    // The version and the month of its release, in English like every text
    // of the windows.
    const QDate released = QDate::fromString(QStringLiteral(VORLENT_RELEASE_DATE), Qt::ISODate);
    lblVersion->setText(QStringLiteral("Version " VORLENT_VERSION " - ") +
                        QLocale::c().toString(released, QStringLiteral("MMMM yyyy")));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::showEvent(QShowEvent *event)
{
    // Not QDialog's, which centres a dialog over the active window at each
    // show: the window system places this window the first time, and the
    // window comes back where it was after "Ok, done".
    QWidget::showEvent(event);
}

void frmAbout::reject()
{
    cmdOK->click();
}

void frmAbout::cmdOK_Click()
{
    WindowRegistry::current().hide<frmAbout>();
}
