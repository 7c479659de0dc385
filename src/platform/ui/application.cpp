/*
 * Sets up the application object. The program's locale becomes the default, Qt's French
 * translations are loaded once and kept for the program's life, and group-box naming is installed.
 * Every event is delivered through FollowWindowEvent inside a handler that reports any exception
 * and returns false, so no exception leaves the event loop.
 */
#include "platform/ui/application.h"

#include "platform/ui/accessible_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/program_locale.h"
#include "platform/ui/window_placement.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool InstallQtFrench()
{
    // Held for the program's life; qtbase covers the widgets and printing.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    // Owned by the application object. Only a successful load is kept in the static, so a failed
    // attempt is tried again on the next call.
    auto *loaded = new QTranslator(qApp);
    if (!loaded->load(ProgramLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    QLocale::setDefault(ProgramLocale());
    InstallQtFrench();
    InstallAccessibleNames();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return FollowWindowEvent(receiver, event, [&] { return QApplication::notify(receiver, event); });
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

} // namespace ui
