#pragma once

#include "link/link_globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal_form.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QPointer>
#include <QWidget>

// Every global the program keeps beyond its forms, saved when the guard is
// made and put back when it goes: the data root and the open site, the data
// module, the serial reader and the modem session, the forms' owner and the
// message sink. A test holds one per case, from init() to cleanup(), so that
// no case sees what another left:
//     void init() { m_globals.emplace(); }
//     void cleanup() { m_globals.reset(); }
//     std::optional<ProgramGlobalsGuard> m_globals;
class ProgramGlobalsGuard {
public:
    ProgramGlobalsGuard()
        : m_appDir(AppDir)
        , m_siteDir(SiteDir)
        , m_siteCode(SiteCode)
        , m_modelCode(ModelCode)
        , m_siteBd(Site_Bd)
        , m_serialReader(SerialReader)
        , m_remoteSessionFlag(RemoteSessionFlag)
        , m_connectTimeLeft(ConnectTimeLeft)
        , m_modemResult(ModemResult)
        , m_formOwner(ui::FormOwner())
        , m_messageSink(ui::SetMessageSink(nullptr))
    {
        ui::SetMessageSink(m_messageSink);
    }

    ~ProgramGlobalsGuard()
    {
        AppDir = m_appDir;
        SiteDir = m_siteDir;
        SiteCode = m_siteCode;
        ModelCode = m_modelCode;
        Site_Bd = m_siteBd;
        SerialReader = m_serialReader;
        RemoteSessionFlag = m_remoteSessionFlag;
        ConnectTimeLeft = m_connectTimeLeft;
        ModemResult = m_modemResult;
        ui::SetFormOwner(m_formOwner);
        ui::SetMessageSink(m_messageSink);
    }

    ProgramGlobalsGuard(const ProgramGlobalsGuard &) = delete;
    ProgramGlobalsGuard &operator=(const ProgramGlobalsGuard &) = delete;

private:
    QString m_appDir;
    QString m_siteDir;
    QString m_siteCode;
    int m_modelCode;
    TSite_Bd *m_siteBd;
    Com_rs232 *m_serialReader;
    quint8 m_remoteSessionFlag;
    int m_connectTimeLeft;
    int m_modemResult;
    QPointer<QWidget> m_formOwner;
    ui::MessageSink *m_messageSink;
};
