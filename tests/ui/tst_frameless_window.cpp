// The frameless window's border, without a window: the edges a pointer grabs and the geometry a drag
// of them gives, never smaller than the window's minimum.
#include "support/test_main.h"
#include "ui/main/frameless_window.h"

#include <QCoreApplication>

using namespace werant::ui;

// Tests the free functions edgesAt and resized from the frameless window's header. No widget is
// created, which is why QCoreApplication is enough.
class FramelessWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A window of 100 × 80 with a grip of 5 pixels.
    void pointerGrabsTheEdgesWithinTheGrip_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        // For a width of 100 and a grip of 5, x from 0 to 4 is the left grip and x from 95 to 99
        // the right one, and the same holds vertically for the height of 80. A point inside two
        // grips gets both edges, e.g. (97, 2) is right and top.
        QTest::newRow("top left corner") << QPoint(0, 0) << int(Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("last pixel of the left grip") << QPoint(4, 40) << int(Qt::LeftEdge);
        QTest::newRow("first pixel inside on the left") << QPoint(5, 40) << 0;
        QTest::newRow("last pixel inside on the right") << QPoint(94, 40) << 0;
        QTest::newRow("first pixel of the right grip") << QPoint(95, 40) << int(Qt::RightEdge);
        QTest::newRow("bottom") << QPoint(50, 79) << int(Qt::BottomEdge);
        QTest::newRow("bottom right corner") << QPoint(99, 79) << int(Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("top right corner") << QPoint(97, 2) << int(Qt::RightEdge | Qt::TopEdge);
        QTest::newRow("middle") << QPoint(50, 40) << 0;
    }
    void pointerGrabsTheEdgesWithinTheGrip()
    {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        // Qt::Edges is a flag type, so the result is compared as an int against the OR of the
        // expected edges.
        QCOMPARE(int(edgesAt(QSize(100, 80), point, 5)), edges);
    }

    // A window at (100, 100) of 500 × 400 whose minimum is 400 × 300: the edges not grabbed stay put.
    void dragResizesByTheGrabbedEdgesDownToTheMinimum_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("result");
        // Dragging the right or bottom edge changes only the size. Dragging the left or top edge
        // moves the origin and keeps the opposite edge fixed. Example: the left edge at x 100 is
        // dragged 200 to the right; the width stops at the minimum of 400, so the right edge stays
        // at 600 and x becomes 200. The delta's other axis is ignored: the 7 in "left edge out"
        // changes nothing.
        QTest::newRow("right edge out") << int(Qt::RightEdge) << QPoint(30, 0) << QRect(100, 100, 530, 400);
        QTest::newRow("bottom right corner out")
            << int(Qt::RightEdge | Qt::BottomEdge) << QPoint(30, 20) << QRect(100, 100, 530, 420);
        QTest::newRow("top left corner out")
            << int(Qt::LeftEdge | Qt::TopEdge) << QPoint(-10, -10) << QRect(90, 90, 510, 410);
        QTest::newRow("left edge out") << int(Qt::LeftEdge) << QPoint(-50, 7) << QRect(50, 100, 550, 400);
        QTest::newRow("left edge past the minimum") << int(Qt::LeftEdge) << QPoint(200, 0) << QRect(200, 100, 400, 400);
        QTest::newRow("top edge past the minimum") << int(Qt::TopEdge) << QPoint(0, 150) << QRect(100, 200, 500, 300);
        QTest::newRow("right edge past the minimum")
            << int(Qt::RightEdge) << QPoint(-200, 0) << QRect(100, 100, 400, 400);
        QTest::newRow("bottom edge past the minimum")
            << int(Qt::BottomEdge) << QPoint(0, -200) << QRect(100, 100, 500, 300);
        QTest::newRow("no edge") << 0 << QPoint(40, 40) << QRect(100, 100, 500, 400);
    }
    void dragResizesByTheGrabbedEdgesDownToTheMinimum()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, result);
        QCOMPARE(resized(QRect(100, 100, 500, 400), Qt::Edges(edges), delta, QSize(400, 300)), result);
    }
};

// QCoreApplication suffices here because no widget is ever made.
WERANT_TEST_MAIN(FramelessWindowTest, QCoreApplication)
#include "tst_frameless_window.moc"
