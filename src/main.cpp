#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QUILOR"));
    QApplication::setApplicationName(QStringLiteral("VARNELIS"));
    return 0;
}
