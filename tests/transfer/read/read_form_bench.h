#pragma once

// The reading form over an open site, linked to the simulated central: what
// the tests of the form and of its end box drive.

#include "sim/simulated_central.h"
#include "support/central_on_carrier.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "link/link_globals.h"
#include "platform/ui/list_chooser.h"
#include "platform/ui/modal_form.h"
#include "transfer/read/form_cent_pc.h"
#include "transfer/read/form_receive_config.h"
#include "transfer/read/hardware_replies.h"
#include "transfer/send/send_plan.h"

#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// The longest a test waits for the session it started.
constexpr int Patience = 60000;

// What is fitted to a central, as its site row and as the central reports it.
struct Equipment {
    QList<int> modules{1, 2};
    QList<int> relayCards{2};
    QList<int> keypads{0, 1};
    QList<int> readers{};
    bool printer = true;
    bool gsm = false;
    bool transmitter = true;

    QHash<QString, QString> siteValues() const
    {
        QHash<QString, QString> values;
        const auto flag = [](bool present) { return present ? QStringLiteral("O") : QStringLiteral("N"); };
        for (int m = 1; m <= 15; ++m) {
            values.insert(QStringLiteral("ES_ADR%1").arg(m, 2, 10, QLatin1Char('0')), flag(modules.contains(m)));
            values.insert(QStringLiteral("RL_ADR%1").arg(m, 2, 10, QLatin1Char('0')),
                          relayCards.contains(m) ? QStringLiteral("8") : QStringLiteral("4"));
        }
        for (int k = 0; k < 8; ++k) {
            values.insert(QStringLiteral("CL_ADR0%1").arg(k), flag(keypads.contains(k)));
            values.insert(QStringLiteral("LP_ADR0%1").arg(k), flag(readers.contains(k)));
        }
        values.insert(QStringLiteral("IMP"), flag(printer));
        values.insert(QStringLiteral("GSM"), flag(gsm));
        values.insert(QStringLiteral("COM"), flag(transmitter));
        values.insert(QStringLiteral("CODE_DIST"), QStringLiteral("123456"));
        return values;
    }

    SimulatedCentral::Hardware hardware(quint8 modelCode, const QByteArray &version) const
    {
        SimulatedCentral::Hardware h;
        h.modelCode = modelCode;
        h.version = version;
        for (const int m : modules)
            h.present[8 + m] = true;
        for (const int m : relayCards)
            h.relayCard[8 + m] = true;
        for (const int k : keypads)
            h.present[k] = true;
        for (const int r : readers)
            h.present[24 + r] = true;
        h.present[32] = printer;
        h.present[33] = gsm;
        h.present[34] = transmitter;
        return h;
    }
};

// The form over an open site, its link to the simulated central, with the
// session's delays shortened; the central reports the site's own hardware
// unless told otherwise. The enciphered socket goes by the outside address.
struct FormBench {
    DetectionSite site;
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    MessageRecorder messages;
    QWidget mainWindow; // the owner of every form a menu command opens
    std::unique_ptr<TForm_Cent_PC> form;
    QStringList dialogTree; // the headings and lines of the last dialog shown

    FormBench(const QString &refCent, const QString &version, quint8 reportedCode,
              Carrier carrier = Carrier::PseudoTerminal, const Equipment &equipment = {},
              int replyTimeout = LinkDelays::ReplyTimeout)
        : site(refCent, version, equipment.siteValues())
        , farEnd(carrier, carrier == Carrier::EncipheredTcp ? QStringLiteral("W") : QStringLiteral("L"))
        , central(farEnd.central)
        , environment(farEnd.environment)
    {
        central.setHardware(equipment.hardware(reportedCode, version.left(3).toLatin1() + "A01"));
        TForm_Cent_PC::Profile = ShortWaits(SessionProfiles::ReadBack(), replyTimeout, 2, 600);
        TForm_Cent_PC::LanQuestionTimeoutMs = Patience * 2;
        ui::SetFormOwner(&mainWindow);
        form = std::make_unique<TForm_Cent_PC>(ui::FormOwner(), environment);
        ShowForm(*form);
    }
    ~FormBench()
    {
        TForm_Cent_PC::Profile = SessionProfiles::ReadBack();
        TForm_Cent_PC::LanQuestionTimeoutMs = LinkDelays::ReadBackLanQuestion;
        if (form)
            form->reject();
        form.reset();
        // The call ends before the site's globals are put back.
        if (farEnd.call)
            ModemSession::instance().end();
    }

    void choose(const QStringList &names)
    {
        form->SrcList->clearSelection();
        for (const QString &name : names)
            form->SrcList->findItems(name, Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(Child<QToolButton>(*form, "IncludeBtn"), Qt::LeftButton);
    }

    // Clicks Connexion, closes the received-configuration dialog when it
    // shows (after `inDialog`), and waits until the form is idle again.
    bool connectAndWait(const std::function<void(TForm_receive_config &)> &inDialog = {})
    {
        dialogTree.clear();
        // Watches for the dialog while this session lasts, and no longer.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, form.get(), [this, inDialog, &watch] {
            auto *dialog = form->findChild<TForm_receive_config *>();
            if (!dialog || !dialog->isVisible())
                return;
            watch.stop();
            QTreeWidget *tree = dialog->TreeView_Config;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                dialogTree << tree->topLevelItem(i)->text(0);
                for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
                    dialogTree << "  " + tree->topLevelItem(i)->child(c)->text(0);
            }
            if (inDialog)
                inDialog(*dialog);
            QTest::mouseClick(dialog->BitBtn_OK, Qt::LeftButton);
        });
        watch.start();
        QEventLoop loop;
        QObject::connect(form.get(), &TForm_Cent_PC::sessionEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        QTest::mouseClick(form->Button_connect, Qt::LeftButton);
        if (form->link().state() != SessionLink::State::Idle)
            loop.exec();
        return form->link().state() == SessionLink::State::Idle && form->CancelBtn->isEnabled();
    }

    // The central holds what a send of these blocks of the open site left
    // in it, so that it answers their reads.
    void holdSite(const QStringList &blocks)
    {
        const QString version = site.stored(QStringLiteral("../SITE.DBF"), 1, QStringLiteral("VERSION"));
        const SendPlan plan =
            BuildSendPlan(*Site_Bd, SiteDir, {ModelCode, version}, ReadOpenSiteSelection(*Site_Bd), blocks);
        QList<QByteArray> payloads;
        for (const PlannedBlock &block : plan.blocks)
            for (const PlannedFrame &frame : block.frames)
                payloads << frame.payload;
        central.holdConfiguration(payloads);
    }

    // The payloads the central took after the access request.
    QList<QByteArray> questions() const
    {
        QList<QByteArray> payloads;
        for (const QByteArray &frame : central.receivedFrames().mid(1))
            payloads << frame.mid(4, frame.size() - 7);
        return payloads;
    }

    void verifyIdle() const
    {
        QCOMPARE(form->Label_progression->text(), QStringLiteral("Attente de connexion."));
        QCOMPARE(form->Button_connect->text(), QStringLiteral("&Connexion"));
        QVERIFY(form->Button_connect->isEnabled());
        QVERIFY(form->CancelBtn->isEnabled());
        QCOMPARE(form->Gauge_progression->value(), 0);
        QVERIFY(!form->link().Timer_txd().isActive());
        QVERIFY(!form->link().Timer_acces_distant().isActive());
    }
};
