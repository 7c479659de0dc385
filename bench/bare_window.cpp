// The start-up benchmark's reference: as small a Qt program as opens a main
// window, with a menu bar of 50 items and the main window's first size.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    for (int menu = 1; menu <= 5; ++menu) {
        QMenu *items = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(menu));
        for (int item = 1; item <= 10; ++item)
            items->addAction(QStringLiteral("Article %1").arg(item));
    }
    window.resize(760, 520);
    window.show();
    return QApplication::exec();
}
