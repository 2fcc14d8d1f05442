/*
 * Checks how the overlay's choices travel between an OverlaySettings value and the text keys of
 * the "Overlay" section. The reading rows put raw bytes into the file and compare the struct that
 * ReadOverlaySettings makes of them. The writing tests go the other way: they call one write
 * function per key, then compare what is read back. Each test function and each data row works on
 * a TemporarySettings of its own, made before it and dropped after it.
 */
#include "settings/overlaysettings.h"
#include "temporarysettings.h"

#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(OverlaySettings)

namespace {

// Fills the struct by position, so the order here must match OverlaySettings; swapping the two
// switches would still compile.
OverlaySettings with(bool shown, OverlayCorner corner, OverlaySize size, bool details)
{
    return {shown, corner, size, details};
}

} // namespace

// The overlay's section of a real settings file.
class TestOverlaySettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { settings.emplace(); }
    void cleanup() { settings.reset(); }

    // Each row: the file as an earlier run or the user left it, and what the
    // overlay reads from it. A text that names no choice reads as the key's
    // default; the other keys still count.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<OverlaySettings>("expected");

        const OverlaySettings defaults;
        // Pins the defaults to literal values: several rows below expect this same object and
        // would follow a changed default without noticing.
        QCOMPARE(defaults, with(false, OverlayCorner::TopRight, OverlaySize::Medium, false));

        // Empty bytes make reads() leave the file unwritten.
        QTest::newRow("no file") << QByteArray() << defaults;
        QTest::newRow("no section") << QByteArray("[Settings]\nAxisspw=12\n") << defaults;
        QTest::newRow("every key")
            << QByteArray("[Overlay]\nShown=1\nCorner=BottomLeft\nSize=Large\nDetails=1\n")
            << with(true, OverlayCorner::BottomLeft, OverlaySize::Large, true);
        QTest::newRow("every key off")
            << QByteArray("[Overlay]\nShown=0\nCorner=Top\nSize=Small\nDetails=0\n")
            << with(false, OverlayCorner::Top, OverlaySize::Small, false);
        // The quotes keep the blanks when the INI text is parsed, so " 1 " itself has to read as
        // on. Details is missing and takes its default, false.
        QTest::newRow("names in any case, blanks around")
            << QByteArray("[Overlay]\nShown=\" 1 \"\nCorner=bottomright\nSize=LARGE\n")
            << with(true, OverlayCorner::BottomRight, OverlaySize::Large, false);
        QTest::newRow("unknown corner and size")
            << QByteArray("[Overlay]\nShown=1\nCorner=Middle\nSize=Huge\nDetails=1\n")
            << with(true, OverlayCorner::TopRight, OverlaySize::Medium, true);
        // A "2" does not count as on merely because it is not zero.
        QTest::newRow("switches other than 0 and 1")
            << QByteArray("[Overlay]\nShown=yes\nCorner=Bottom\nDetails=2\n")
            << with(false, OverlayCorner::Bottom, OverlaySize::Medium, false);
        QTest::newRow("empty texts")
            << QByteArray("[Overlay]\nShown=\nCorner=\nSize=\nDetails=\n") << defaults;
        // QSettings takes an unquoted comma as a list separator, so Corner holds two texts here.
        // The default TopRight counts, not the first entry.
        QTest::newRow("a list where a name belongs")
            << QByteArray("[Overlay]\nShown=1\nCorner=Top, Bottom\n")
            << with(true, OverlayCorner::TopRight, OverlaySize::Medium, false);
        QTest::newRow("the keys in the section of the other settings")
            << QByteArray("[Settings]\nShown=1\nCorner=Top\n") << defaults;
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(OverlaySettings, expected);
        if (!file.isEmpty())
            settings->writeFile(file);
        QCOMPARE(ReadOverlaySettings(), expected);
        // Reading writes nothing, not even the defaults in place of bad texts.
        QVERIFY(settings->writes.isEmpty());
    }

    // Each choice goes to its own key of the section, as readable text, and
    // comes back; the other section keeps its keys as they were.
    void writesEachKeyAndReadsItBack()
    {
        const QMap<QString, QString> stored{{"Check1", "0"}, {"Alliesspw", "20"}};
        settings->store(stored);

        WriteOverlayCorner(OverlayCorner::BottomLeft);
        // One write adds one key; the other three are not filled in with their defaults.
        QCOMPARE(settings->onDisk(QStringLiteral("Overlay")),
                 (QMap<QString, QString>{{"Corner", "BottomLeft"}}));
        WriteOverlayShown(true);
        WriteOverlaySize(OverlaySize::Small);
        WriteOverlayDetails(true);
        QCOMPARE(
            settings->onDisk(QStringLiteral("Overlay")),
            (QMap<QString, QString>{
                {"Shown", "1"}, {"Corner", "BottomLeft"}, {"Size", "Small"}, {"Details", "1"}}));
        QCOMPARE(ReadOverlaySettings(),
                 with(true, OverlayCorner::BottomLeft, OverlaySize::Small, true));

        WriteOverlayShown(false);
        WriteOverlayDetails(false);
        QCOMPARE(ReadOverlaySettings(),
                 with(false, OverlayCorner::BottomLeft, OverlaySize::Small, false));
        // Without a section, onDisk reads the one that store filled, so this shows that the
        // overlay's writes stayed out of it.
        QCOMPARE(settings->onDisk(), stored);
    }

    // Every choice survives the trip through its text.
    void everyChoiceComesBack_data()
    {
        // The rows pair the two enums so that each corner listed comes once and each size twice.
        QTest::addColumn<OverlayCorner>("corner");
        QTest::addColumn<OverlaySize>("size");
        QTest::newRow("top left, small") << OverlayCorner::TopLeft << OverlaySize::Small;
        QTest::newRow("top, medium") << OverlayCorner::Top << OverlaySize::Medium;
        QTest::newRow("top right, large") << OverlayCorner::TopRight << OverlaySize::Large;
        QTest::newRow("bottom left, large") << OverlayCorner::BottomLeft << OverlaySize::Large;
        QTest::newRow("bottom, small") << OverlayCorner::Bottom << OverlaySize::Small;
        QTest::newRow("bottom right, medium") << OverlayCorner::BottomRight << OverlaySize::Medium;
    }

    void everyChoiceComesBack()
    {
        QFETCH(OverlayCorner, corner);
        QFETCH(OverlaySize, size);
        WriteOverlayCorner(corner);
        WriteOverlaySize(size);
        // A write that got lost would read back as TopRight or Medium and fail the rows with other
        // choices.
        const OverlaySettings read = ReadOverlaySettings();
        QCOMPARE(read.corner, corner);
        QCOMPARE(read.size, size);
    }

private:
    // Empty outside a running test: the _data functions run before init, so they must not use it.
    std::optional<TemporarySettings> settings;
};

QTEST_GUILESS_MAIN(TestOverlaySettings)
#include "tst_overlaysettings.moc"
