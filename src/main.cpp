#include "app/sdi_app_form.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "site/data_root.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "site/site_store.h"

// One instance at a time: a second start finds the lock held by the first
// and ends at once, without a window or a message; a lock that cannot be
// taken for any other reason is reported. Whatever escapes the start-up or
// the message loop is shown once, and the program still ends normally.
int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QUILOR"));
    QApplication::setApplicationName(QStringLiteral("VARNELIS"));
    try {
        AppDir = ProgramDataRoot();
        const std::unique_ptr<InstanceLock> instanceLock = TakeInstanceLock(AppDir);
        if (!instanceLock)
            return 0;
        // What a crash left of an import, a new site or a deletion is finished
        // or removed before any site is listed; a failure is reported and the
        // program goes on.
        try {
            SiteStore(SitesFolder()).finishInterruptedImports();
        } catch (...) {
            ui::ReportCurrentException();
        }
        // A site whose memo cannot be read costs only its memo, told once;
        // a site index that cannot be read is told when the sites are listed.
        try {
            if (const QString unread = SiteStore(SitesFolder()).unreadableMemos(); !unread.isEmpty())
                ui::ShowMessage(ui::MessageKind::Warning, unread, ui::Buttons::Ok);
        } catch (const UserError &) {
        }
        TSDIAppForm mainWindow;
        TSite_Bd dataModule;
        Site_Bd = &dataModule;
        mainWindow.show();
        QApplication::exec();
    } catch (...) {
        ui::ReportCurrentException();
    }
    return 0;
}
