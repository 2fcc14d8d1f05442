// The design values of every window, read from its Designer form at test
// time and compared with the window as the program loads it: every property
// that a form sets on the window, its controls, layouts, menus and menu items
// (geometry, captions, fonts, palette colours, sizes, alignment, margins,
// ...), and the tab order. A form is the one place of its window's design values; this test
// catches code that overrides one of them, and a form that the build does not
// turn into its window. Values that code sets beside the form (window flags,
// pictures, the initial state) are tested with their windows.
#include "app/application.h"
#include "fakeinstanceguard.h"
#include "formwindows.h"
#include "programfixture.h"

#include <QDir>
#include <QGridLayout>
#include <QMenu>
#include <QMetaProperty>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>

namespace {

// One property as a form sets it.
struct DesignValue
{
    QString object;
    QString property;
    QVariant value;
};

// A property's value element (the reader is at its start): a QVariant of the
// matching type; a font as a map of its attributes, a palette as a list of
// "group/role" and colour pairs, an enum or set as its text.
QVariant readValue(QXmlStreamReader &xml)
{
    const QString type = xml.name().toString();
    if (type == u"string") {
        // As uic reads it: a text of blanks only is no text.
        const QString text = xml.readElementText();
        return text.trimmed().isEmpty() ? QString() : text;
    }
    if (type == u"enum" || type == u"set")
        return xml.readElementText();
    if (type == u"bool")
        return xml.readElementText() == u"true";
    if (type == u"number")
        return xml.readElementText().toInt();
    if (type == u"double")
        return xml.readElementText().toDouble();
    if (type == u"rect" || type == u"size" || type == u"font") {
        QVariantMap fields;
        while (xml.readNextStartElement())
            fields.insert(xml.name().toString(), xml.readElementText());
        if (type == u"rect") {
            return QRect(fields[QStringLiteral("x")].toInt(), fields[QStringLiteral("y")].toInt(),
                         fields[QStringLiteral("width")].toInt(),
                         fields[QStringLiteral("height")].toInt());
        }
        if (type == u"size") {
            return QSize(fields[QStringLiteral("width")].toInt(),
                         fields[QStringLiteral("height")].toInt());
        }
        return fields;
    }
    if (type == u"palette") {
        QVariantList colours;
        while (xml.readNextStartElement()) {
            const QString group = xml.name().toString();
            while (xml.readNextStartElement()) {
                const QString role = xml.attributes().value(QLatin1String("role")).toString();
                QColor colour;
                while (xml.readNextStartElement()) {     // brush
                    while (xml.readNextStartElement()) { // color
                        colour.setAlpha(xml.attributes().value(QLatin1String("alpha")).toInt());
                        while (xml.readNextStartElement()) {
                            const int part = xml.readElementText().toInt();
                            if (xml.name() == u"red")
                                colour.setRed(part);
                            else if (xml.name() == u"green")
                                colour.setGreen(part);
                            else if (xml.name() == u"blue")
                                colour.setBlue(part);
                        }
                    }
                }
                colours.append(QVariant(QVariantList{group + u'/' + role, colour}));
            }
        }
        return colours;
    }
    xml.skipCurrentElement();
    return QStringLiteral("unread value of type ") + type;
}

struct FormFile
{
    QString windowClass;
    QList<DesignValue> values;
    QStringList tabStops;
    // The entries of each menu and of the menu bar, in order: menu items,
    // menus and "separator".
    QList<std::pair<QString, QStringList>> menus;
};

FormFile readForm(const QString &path)
{
    FormFile form;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return form;
    QXmlStreamReader xml(&file);
    QStringList objects; // the widgets and actions the reader is inside
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement &&
            (xml.name() == u"widget" || xml.name() == u"action" || xml.name() == u"layout")) {
            objects.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"widget" || xml.name() == u"action" || xml.name() == u"layout") {
            objects.append(xml.attributes().value(QLatin1String("name")).toString());
            if (form.windowClass.isEmpty())
                form.windowClass = objects.last();
        } else if (xml.name() == u"spacer") {
            // A spacer is no object at run time: only the room it leaves,
            // which the window's render shows.
            xml.skipCurrentElement();
        } else if (xml.name() == u"property" && !objects.isEmpty()) {
            const QString property = xml.attributes().value(QLatin1String("name")).toString();
            if (xml.readNextStartElement()) {
                form.values.append({objects.last(), property, readValue(xml)});
                xml.skipCurrentElement(); // the rest of the property
            }
        } else if (xml.name() == u"addaction" && !objects.isEmpty()) {
            if (form.menus.isEmpty() || form.menus.last().first != objects.last())
                form.menus.append({objects.last(), {}});
            form.menus.last().second.append(
                xml.attributes().value(QLatin1String("name")).toString());
        } else if (xml.name() == u"tabstop") {
            form.tabStops.append(xml.readElementText());
        } else if (xml.name() == u"customwidgets") {
            xml.skipCurrentElement();
        }
    }
    return form;
}

QList<FormFile> readForms()
{
    QList<FormFile> forms;
    const QDir folder(QStringLiteral(VORLENT_FORMS_DIR));
    for (const QString &name : folder.entryList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name))
        forms.append(readForm(folder.filePath(name)));
    return forms;
}

// The values that a form sets on a layout which are not properties of it at
// run time: uic turns them into calls.
const QHash<QString, std::function<int(const QLayout &)>> layoutValues{
    {QStringLiteral("leftMargin"), [](const QLayout &l) { return l.contentsMargins().left(); }},
    {QStringLiteral("topMargin"), [](const QLayout &l) { return l.contentsMargins().top(); }},
    {QStringLiteral("rightMargin"), [](const QLayout &l) { return l.contentsMargins().right(); }},
    {QStringLiteral("bottomMargin"), [](const QLayout &l) { return l.contentsMargins().bottom(); }},
    {QStringLiteral("horizontalSpacing"),
     [](const QLayout &l) { return qobject_cast<const QGridLayout *>(&l)->horizontalSpacing(); }},
    {QStringLiteral("verticalSpacing"),
     [](const QLayout &l) { return qobject_cast<const QGridLayout *>(&l)->verticalSpacing(); }},
};

QString describe(const QFont &font)
{
    return QStringLiteral("%1 %2 pt%3%4")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? QStringLiteral(" bold") : QString())
        .arg(font.italic() ? QStringLiteral(" italic") : QString());
}

// The font as the form describes it: its family, size and style, with
// whatever the form leaves out taken from the live font. Designer keeps whole
// points in the font; a size designed at a fraction of a point is the
// control's "pointSizeF" (formfonts.h), given here as that field.
QFont designedFont(const QVariantMap &fields, QFont font)
{
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (field.key() == u"family")
            font.setFamily(field.value().toString());
        else if (field.key() == u"pointsize")
            font.setPointSize(field.value().toInt());
        else if (field.key() == u"bold")
            font.setBold(field.value().toString() == u"true");
        else if (field.key() == u"italic")
            font.setItalic(field.value().toString() == u"true");
        else if (field.key() == u"underline")
            font.setUnderline(field.value().toString() == u"true");
    }
    if (fields.contains(QStringLiteral("pointSizeF")))
        font.setPointSizeF(fields.value(QStringLiteral("pointSizeF")).toDouble());
    return font;
}

// A font of the form with the object's "pointSizeF", if the form gives one.
QVariantMap withFractionalSize(const FormFile &form, const QString &object, QVariantMap font)
{
    for (const DesignValue &value : form.values) {
        if (value.object == object && value.property == u"pointSizeF")
            font.insert(QStringLiteral("pointSizeF"), value.value);
    }
    return font;
}

QPalette::ColorGroup colourGroup(QStringView name)
{
    if (name == u"active")
        return QPalette::Active;
    if (name == u"inactive")
        return QPalette::Inactive;
    return QPalette::Disabled;
}

// The next widget that Tab reaches from this one; a control's inner parts
// (the combo box's text field) belong to it.
QWidget *nextTabStop(QWidget *widget)
{
    QWidget *next = widget->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus) || widget->isAncestorOf(next))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

class TestDesignValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        guard = std::make_unique<FakeInstanceGuard>();
    }

    void cleanup()
    {
        program.reset();
        guard.reset();
    }

    void formsAreThere()
    {
        QStringList classes;
        for (const FormFile &form : readForms())
            classes.append(form.windowClass);
        classes.sort();
        QStringList expected = windowOfForm().keys();
        expected.sort();
        QCOMPARE(classes, expected);
    }

    void properties_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        for (const FormFile &form : readForms()) {
            for (const DesignValue &value : form.values) {
                // The About window's version line comes from the build.
                if (form.windowClass == u"frmAbout" && value.object == u"lblVersion" &&
                    value.property == u"text")
                    continue;
                QVariant designed = value.value;
                if (value.property == u"font")
                    designed = withFractionalSize(form, value.object, designed.toMap());
                QTest::addRow("%s %s %s", qPrintable(form.windowClass), qPrintable(value.object),
                              qPrintable(value.property))
                    << form.windowClass << value.object << value.property << designed;
            }
        }
    }

    void properties()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QWidget *window = loadWindow();
        QVERIFY(window);
        QObject *target =
            object == window->objectName() ? window : window->findChild<QObject *>(object);
        QVERIFY2(target, qPrintable(QStringLiteral("no object named ") + object));
        if (const auto *layout = qobject_cast<QLayout *>(target);
            layout && layoutValues.contains(property)) {
            QCOMPARE(layoutValues.value(property)(*layout), value.toInt());
            return;
        }
        const QVariant live = target->property(property.toLatin1().constData());
        QVERIFY2(live.isValid(), qPrintable(QStringLiteral("no property named ") + property));

        if (property == u"geometry" && target == window) {
            // A window is placed where the program puts it; the form gives its size.
            QCOMPARE(window->size(), value.toRect().size());
        } else if (property == u"font") {
            const QFont font = live.value<QFont>();
            QCOMPARE(describe(font), describe(designedFont(value.toMap(), font)));
        } else if (property == u"palette") {
            const QPalette palette = live.value<QPalette>();
            for (const QVariant &entry : value.toList()) {
                const QString place = entry.toList().at(0).toString();
                const int role = QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(
                    qPrintable(place.section(u'/', 1)));
                QVERIFY2(role >= 0, qPrintable(place));
                QCOMPARE(palette.color(colourGroup(place.section(u'/', 0, 0)),
                                       QPalette::ColorRole(role)),
                         entry.toList().at(1).value<QColor>());
            }
        } else if (property == u"shortcut") {
            QCOMPARE(live.value<QKeySequence>(), QKeySequence(value.toString()));
        } else if (const QMetaProperty meta = target->metaObject()->property(
                       target->metaObject()->indexOfProperty(property.toLatin1().constData()));
                   meta.isEnumType()) {
            bool known = false;
            const int designed = meta.enumerator().keysToValue(value.toByteArray(), &known);
            QVERIFY2(known, qPrintable(value.toString()));
            QCOMPARE(live.toInt(), designed);
        } else {
            QCOMPARE(live, value);
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        for (const FormFile &form : readForms()) {
            if (!form.tabStops.isEmpty())
                QTest::newRow(qPrintable(form.windowClass)) << form.windowClass << form.tabStops;
        }
    }

    // Tab goes from each control of the form's order to the next.
    void tabOrder()
    {
        QFETCH(QStringList, order);
        QWidget *window = loadWindow();
        QVERIFY(window);
        for (qsizetype i = 0; i + 1 < order.size(); ++i) {
            auto *control = window->findChild<QWidget *>(order[i]);
            QVERIFY2(control, qPrintable(order[i]));
            QCOMPARE(nextTabStop(control)->objectName(), order[i + 1]);
        }
    }

    void menus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        for (const FormFile &form : readForms()) {
            for (const auto &[menu, entries] : form.menus) {
                QTest::addRow("%s %s", qPrintable(form.windowClass), qPrintable(menu))
                    << form.windowClass << menu << entries;
            }
        }
    }

    void menus()
    {
        QFETCH(QString, menu);
        QWidget *window = loadWindow();
        QVERIFY(window);
        auto *widget = window->findChild<QWidget *>(menu);
        QVERIFY2(widget, qPrintable(menu));
        QStringList entries;
        for (const QAction *action : widget->actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("separator")
                           : action->menu()      ? action->menu()->objectName()
                                                 : action->objectName());
        }
        QTEST(entries, "entries");
    }

private:
    // The row's window, loaded as the program loads it.
    QWidget *loadWindow()
    {
        QFETCH(QString, window);
        const auto id = windowOfForm().constFind(window);
        if (id == windowOfForm().cend()) {
            qWarning("no window of the program has the form %s", qPrintable(window));
            return nullptr;
        }
        return program->windows.window(*id);
    }

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<FakeInstanceGuard> guard;
};

QTEST_MAIN(TestDesignValues)
#include "tst_designvalues.moc"
