// The baseline of the start-up, memory and CPU figures: the least a Qt
// Widgets program does to show a window. It maps one empty window and waits;
// with --count the window is a label that a precise 1000 ms timer counts down,
// the least a program does to show a countdown.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    QTimer timer;
    if (argc < 2 || std::strcmp(argv[1], "--count") != 0) {
        window.resize(320, 240);
    } else {
        // As small as the count, as the main window's countdown label is.
        window.setText(QStringLiteral("30"));
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &window, [&window, count = 30]() mutable {
            window.setText(QString::number(count = count > 1 ? count - 1 : 30));
        });
        timer.start(1000);
    }
    window.show();
    return app.exec();
}
