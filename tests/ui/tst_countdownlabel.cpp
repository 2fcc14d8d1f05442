// The countdown label draws from the pictures it keeps, and must look
// exactly as a plain QLabel with the same properties would.
#include "app/application.h"
#include "windows/countdownlabel.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace {

// The main window's countdown label: 33 x 17, a one-pixel box, cyan ground.
void styleLikeTheMainWindow(QLabel &label)
{
    // Neither label is shown or put in a layout, so this size is what grab() renders. The
    // one-pixel box leaves 31 x 15 for the text.
    label.resize(33, 17);
    label.setFrameShape(QFrame::Box);
    label.setLineWidth(1);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    // Without a colour group this sets all three, so the disabled row keeps the cyan ground too.
    palette.setColor(QPalette::Window, QColor(0, 255, 255));
    label.setPalette(palette);
}

} // namespace

// Each test renders both labels in the same process and compares them, so no stored picture has to
// match the fonts of the machine.
class TestCountdownLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void looksLikeAPlainLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<int>("indent");

        const Qt::Alignment usual = Qt::AlignLeft | Qt::AlignVCenter;
        // With an indent of -1 QLabel works out its own from the frame and font.
        QTest::newRow("two digits") << "12" << true << usual << -1;
        QTest::newRow("one digit") << "7" << true << usual << -1;
        QTest::newRow("negative") << "-5" << true << usual << -1;
        // The text goes from "0" to nothing, so a kept digit would show here.
        QTest::newRow("empty") << "" << true << usual << -1;
        QTest::newRow("wider than the label") << "-32768" << true << usual << -1;
        QTest::newRow("disabled") << "12" << false << usual << -1;
        // The cast gives the cell the column's type; QTest stops on a bare Qt::AlignRight, which
        // is another type.
        QTest::newRow("right, given indent") << "12" << true << Qt::Alignment(Qt::AlignRight) << 4;
        QTest::newRow("centred") << "12" << true << Qt::Alignment(Qt::AlignCenter) << -1;
    }

    void looksLikeAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(int, indent);

        QLabel plain;
        CountdownLabel countdown;
        for (QLabel *label : {&plain, static_cast<QLabel *>(&countdown)}) {
            styleLikeTheMainWindow(*label);
            label->setAlignment(alignment);
            label->setIndent(indent);
            label->setEnabled(enabled);
            label->setText(QStringLiteral("0")); // drawn and kept before the text changes
            label->grab();
            label->setText(text);
        }
        QCOMPARE(countdown.grab().toImage(), plain.grab().toImage());
    }

    // A kept picture is never shown for another text, size or colour.
    void changesShowAtOnce()
    {
        CountdownLabel countdown;
        QLabel plain;
        for (QLabel *label : {static_cast<QLabel *>(&countdown), &plain}) {
            styleLikeTheMainWindow(*label);
            label->setText(QStringLiteral("12"));
        }
        // Only the countdown label is grabbed here: it must hold a picture of "12" before the
        // first change.
        countdown.grab();

        // Changes both labels alike and returns the result, so that the QVERIFY that fails names
        // the step.
        const auto change = [&](const std::function<void(QLabel &)> &apply) {
            apply(countdown);
            apply(plain);
            return countdown.grab().toImage() == plain.grab().toImage();
        };
        // The steps add up, since no change is undone: the order matters, and the last one runs on
        // a 40 x 20, red, right-aligned, disabled label without a frame.
        QVERIFY(change([](QLabel &label) { label.setText(QStringLiteral("11")); }));
        QVERIFY(change([](QLabel &label) { label.resize(40, 20); }));
        QVERIFY(change([](QLabel &label) {
            QPalette palette = label.palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            label.setPalette(palette);
        }));
        QVERIFY(change(
            [](QLabel &label) { label.setFont(QFont(QStringLiteral("MS Sans Serif"), 12)); }));
        QVERIFY(change([](QLabel &label) { label.setAlignment(Qt::AlignRight); }));
        QVERIFY(change([](QLabel &label) { label.setEnabled(false); }));
        // The frame's width drops from 1 to 0, so the room for the text grows from 38 x 18 to 40 x
        // 20.
        QVERIFY(change([](QLabel &label) { label.setFrameShape(QFrame::NoFrame); }));
        // Back to the first text: a picture found by its text alone would be the 33 x 17 one from
        // the start.
        QVERIFY(change([](QLabel &label) { label.setText(QStringLiteral("12")); }));
    }
};

QTEST_MAIN(TestCountdownLabel)
#include "tst_countdownlabel.moc"
