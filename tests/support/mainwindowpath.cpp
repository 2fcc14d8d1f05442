/*
 * Finds windows by polling the X server for their titles, and clicks through splash and chooser to
 * reach the main window.
 */
#include "mainwindowpath.h"

#include <QTest>

xcb_window_t waitForWindow(const XDriver &driver, const QRegularExpression &title, qint64 pid,
                           int ms)
{
    QList<xcb_window_t> found;
    (void)QTest::qWaitFor([&] { return !(found = driver.windows(title, pid)).isEmpty(); }, ms);
    // The list holds the last search, so after a timeout it is empty and gives XCB_NONE.
    return found.value(0, XCB_NONE);
}

xcb_window_t openMainWindow(XDriver &driver, qint64 pid, int ms)
{
    // Each of the three waits gets the full ms, so the whole way may take up to three times that.
    const xcb_window_t splash = waitForWindow(driver, splashTitle, pid, ms);
    if (splash == XCB_NONE)
        return XCB_NONE;
    driver.click(splash, splashStart.x(), splashStart.y());
    const xcb_window_t chooser = waitForWindow(driver, chooserTitle, pid, ms);
    if (chooser == XCB_NONE)
        return XCB_NONE;
    driver.click(chooser, chooserOk.x(), chooserOk.y());
    return waitForWindow(driver, mainTitle, pid, ms);
}
