#pragma once

// The monitoring form on the largest site, logged in to the simulated
// central's monitoring side, for the tests of the supervision sub-forms.

#include "link/link_globals.h"
#include "supervision/display_peer.h"
#include "supervision/form_monitoring.h"
#include "support/detection_site.h"
#include "support/largest_site.h"
#include "support/message_recorder.h"

#include <algorithm>
#include <memory>

// The largest site, its central on a loopback port with every module,
// keypad and reader on its bus and eight sectors, and the monitoring form
// logged in to it.
struct MonitoredCentral {
    DetectionSite site{u"7441"_s, u"307/xxx"_s, LargestSite(u"7441"_s).values};
    SimulatedCentral central;
    MonitoringCentralSide side{central};
    MessageRecorder recorder;
    std::unique_ptr<TForm_Monitoring> form;

    MonitoredCentral()
    {
        QVERIFY(central.listenTcp());
        StoreSitesRow(u"INI.DBF"_s, {{"COM", "LAN"}});
        StoreSitesRow(u"SITE.DBF"_s, {{"CODE_DIST", "123"}, {"MOT_PASSE", ""}});
        StoreRow(u"ADR_IP.DBF"_s, 1,
                 {{"CONNEXION", "L"},
                  {"IP_LOCAL", "127.0.0.1"},
                  {"PORT_MONIT", QString::number(central.tcpPort())},
                  {"CMPT_MONIT", "1234"}});
        side.modelIndex = 5; // 7441
        side.present.fill(true);
        for (int i = 0; i < 128; ++i) {
            const int wiring = 1 + i % 4;
            side.inputs[size_t(i)] = {"Zone " + QByteArray::number(i + 1), 1 + i % 8, 1 + i % 19, wiring,
                                      {wiring <= 2 ? 1 + i % 6 : 3 + i % 2, i % 5 == 0, i % 7 == 0}};
        }
        side.states[0][3] = 60;
        side.states[1][12] = 0;
        side.states[2].fill(2);
        side.states[2][14] = 1;
        side.states[3][8] = 0;
        side.states[4][33] = 0;
        for (int s = 0; s < 8; ++s)
            side.sectors << MonitoringCentralSide::Sector{s == 2 ? QByteArray() : "Secteur " + QByteArray("ABCDEFGH").mid(s, 1),
                                                          1 + s % 4, s == 0, s == 5 ? "Intrusion" : ""};
        form = std::make_unique<TForm_Monitoring>(nullptr, *Site_Bd, MonitoringDelays{2000});
        form->setDisplayDelays(FastPoll);
        form->show();
        form->Button_connect->click();
        QTRY_VERIFY(central.hasClient());
        central.writeRaw(LoginAccepted);
        QTRY_VERIFY(form->MonitoringLoggedIn());
    }
    // Each line the program wrote came in a read of its own.
    ~MonitoredCentral() { QCOMPARE(side.joinedReads, QByteArrayList()); }
};

// The commands among what the central received.
inline QByteArrayList Commands(const MonitoringCentralSide &side)
{
    static const QByteArrayList events{"181402", "183402", "183456", "183408", "18152000", "18352000"};
    QByteArrayList commands;
    for (const QByteArray &body : side.bodies)
        if (std::any_of(events.begin(), events.end(), [&](const QByteArray &e) { return body.startsWith(e); }))
            commands << body;
    return commands;
}
