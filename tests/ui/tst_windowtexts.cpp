// The captions of every window show whole, in the fonts the windows actually
// get, and the fonts keep the sizes they were designed with.
#include "app/application.h"
#include "formwindows.h"
#include "programfixture.h"
#include "windows/frmsplashscreenimg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLayout>
#include <QtTest>

namespace {

QString captionOf(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return {};
}

// The part of a label that its text is laid out in: inside the frame and the
// margin, and, for a framed label without an indent of its own, half an "x"
// away from the frame on the side the text is aligned to.
QRect labelRoom(const QLabel *label)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        room.adjust(align & Qt::AlignLeft ? indent : 0, align & Qt::AlignTop ? indent : 0,
                    align & Qt::AlignRight ? -indent : 0, align & Qt::AlignBottom ? -indent : 0);
    }
    return room;
}

// The part of a button that its style draws the caption in: without the
// frame of a push button, without the indicator and its spacing of an option
// or check box.
QRect buttonRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton *>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QCheckBox *>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    return button->style()->subElementRect(element, &option, button);
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init() { program = std::make_unique<ProgramFixture>(); }

    void cleanup()
    {
        splash.reset();
        program.reset();
    }

    // One row per label, push button, option and check box with a caption,
    // in every window.
    void captionFitsItsControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");

        init();
        for (const auto &[name, id] : windowOfForm().asKeyValueRange()) {
            QWidget *window = windowNamed(name);
            QList<QWidget *> controls;
            for (QLabel *label : window->findChildren<QLabel *>())
                controls.append(label);
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                controls.append(button);
            for (QWidget *control : std::as_const(controls)) {
                if (captionOf(control).trimmed().isEmpty())
                    continue;
                QTest::addRow("%s %s", qPrintable(name), qPrintable(control->objectName()))
                    << name << control->objectName();
            }
        }
        cleanup();
    }

    void captionFitsItsControl()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QWidget *shown = windowNamed(window);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        auto *widget = shown->findChild<QWidget *>(control);
        QVERIFY(widget);
        // A control that a laid-out window shows only at times has its place
        // from the layout once shown: measure it as the user then sees it.
        if (!widget->isVisibleTo(shown) && shown->layout()) {
            widget->show();
            shown->layout()->activate();
        }

        const QString caption = captionOf(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        const QRect room =
            label ? labelRoom(label) : buttonRoom(qobject_cast<QAbstractButton *>(widget));
        int flags = Qt::TextShowMnemonic;
        if (label)
            flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        else if (qobject_cast<QPushButton *>(widget))
            flags |= Qt::AlignCenter;
        else
            flags |= Qt::AlignLeft | Qt::AlignVCenter;
        const QRect needed = QFontMetrics(widget->font()).boundingRect(room, flags, caption);
        QVERIFY2(room.contains(needed),
                 qPrintable(QStringLiteral("\"%1\" in %2 %3pt needs %4 x %5 px, has %6 x %7 px")
                                .arg(caption, widget->font().family())
                                .arg(widget->font().pointSizeF())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    void fontsKeepTheirDesignedSizes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<qreal>("points");

        QTest::newRow("Choose your team") << "frmMain"
                                          << "lblYourTeam" << 11.25;
        QTest::newRow("Quick Enemy Spawn Redefine") << "frmMain"
                                                    << "Label1" << 9.75;
        QTest::newRow("credits") << "frmMain"
                                 << "lblCredits" << 9.0;
        QTest::newRow("load previous settings") << "frmMapchoose"
                                                << "Label1" << 8.25;
    }

    void fontsKeepTheirDesignedSizes()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        auto *widget = windowNamed(window)->findChild<QWidget *>(control);
        QVERIFY(widget);
        QTEST(widget->font().pointSizeF(), "points");
    }

private:
    // The window with its design values. The splash window is made on its
    // own: loading it would ask for the program's single-instance lock.
    QWidget *windowNamed(const QString &name)
    {
        if (name == u"frmSplashscreenIMG") {
            if (!splash)
                splash = std::make_unique<frmSplashscreenIMG>();
            return splash.get();
        }
        const auto id = windowOfForm().constFind(name);
        if (id == windowOfForm().cend())
            qFatal("no window %s", qPrintable(name));
        return program->windows.window(*id);
    }

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<frmSplashscreenIMG> splash;
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
