// Where the application puts a window when it is shown and when the program
// resizes it, on the offscreen platform's own screen.
#include "platform/ui/window_placement.h"
#include "support/gui_test_main.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

QRect Area(const QWidget &window)
{
    return window.screen()->availableGeometry();
}

// The frame's distance from being centred on `around`.
QPoint OffCentre(const QWidget &window, const QRect &around)
{
    return window.frameGeometry().center() - around.center();
}

void ShowSettled(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void windowLargerThanTheScreenOpensFitted();
    void windowPutByTheProgramStaysInside_data();
    void windowPutByTheProgramStaysInside();
    void windowResizedByTheProgramStaysCentred();
    void windowMovedKeepsItsCentreWhenResized();
    void windowCentredOnItsOwner();
};

// A window that can be resized opens no larger than the screen leaves room
// for, frame included; a fixed one keeps its size, its top left in sight.
void TestWindowPlacement::windowLargerThanTheScreenOpensFitted()
{
    QDialog resizable;
    resizable.resize(1000, 900);
    ShowSettled(resizable);
    QVERIFY(Area(resizable).contains(resizable.frameGeometry()));
    QVERIFY(resizable.width() < 1000 && resizable.height() < 900);

    QDialog fixed;
    const QSize tall(500, Area(fixed).height() + 100);
    fixed.setFixedSize(tall);
    ShowSettled(fixed);
    QCOMPARE(fixed.size(), tall);
    QCOMPARE(fixed.frameGeometry().top(), Area(fixed).top());
    QVERIFY(qAbs(OffCentre(fixed, Area(fixed)).x()) <= 1);
}

void TestWindowPlacement::windowPutByTheProgramStaysInside_data()
{
    QTest::addColumn<QPoint>("put");
    QTest::addColumn<QPoint>("shown"); // the frame's top left
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("inside") << QPoint(100, 120) << QPoint(100, 120);
    QTest::newRow("past the right and bottom edges")
        << area.bottomRight() - QPoint(100, 100) << area.bottomRight() - QPoint(303, 203);
    QTest::newRow("above and left of the screen") << QPoint(-50, -30) << QPoint(0, 0);
}

// A window moved by the program before it is shown (a search box beside
// what it searches) stays there, brought inside the screen.
void TestWindowPlacement::windowPutByTheProgramStaysInside()
{
    QFETCH(QPoint, put);
    QDialog dialog;
    dialog.setFixedSize(300, 200);
    dialog.move(put);
    ShowSettled(dialog);
    QTEST(dialog.frameGeometry().topLeft(), "shown");
    QCOMPARE(dialog.frameGeometry().size(), QSize(304, 204));
}

// A form that grows or shrinks once shown (a grid fitted after its first
// paint, a page that needs more room) is centred at its new size.
void TestWindowPlacement::windowResizedByTheProgramStaysCentred()
{
    QDialog dialog;
    dialog.setFixedSize(300, 500);
    ShowSettled(dialog);
    QCOMPARE(OffCentre(dialog, Area(dialog)), QPoint());
    for (const QSize size : {QSize(200, 100), QSize(700, 580)}) {
        dialog.setFixedSize(size);
        QVERIFY(Area(dialog).contains(dialog.frameGeometry()));
        QVERIFY2(OffCentre(dialog, Area(dialog)).manhattanLength() <= 1, qPrintable(QString::number(size.width())));
    }
}

// A window moved since it opened keeps its centre where it was, inside the
// screen.
void TestWindowPlacement::windowMovedKeepsItsCentreWhenResized()
{
    QDialog dialog;
    dialog.setFixedSize(196, 96);
    ShowSettled(dialog);
    dialog.move(100, 100);
    dialog.setFixedSize(296, 196);
    QCOMPARE(dialog.frameGeometry().topLeft(), QPoint(50, 50));
    dialog.setFixedSize(496, 296);
    QCOMPARE(dialog.frameGeometry().topLeft(), QPoint(0, 0));
}

// A form that opens over its owner is centred on the owner's frame, and
// kept inside the screen where the owner stands near an edge.
void TestWindowPlacement::windowCentredOnItsOwner()
{
    QWidget owner;
    owner.setFixedSize(396, 296);
    ShowSettled(owner);
    QDialog over(&owner);
    ui::SetCentring(&over, ui::Centring::Owner);
    over.setFixedSize(196, 96);

    owner.move(100, 50);
    ShowSettled(over);
    QCOMPARE(OffCentre(over, owner.frameGeometry()), QPoint());
    over.hide();

    owner.move(Area(owner).bottomRight() - QPoint(200, 150));
    ShowSettled(over);
    QCOMPARE(over.frameGeometry().bottomRight(), Area(over).bottomRight());
}

VARNELIS_UI_TEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
