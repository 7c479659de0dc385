#pragma once

// The module states' logic: identifies the central, learns which modules are
// on its bus, then asks the five state replies in turn (dialogue rate,
// tamper, supply, mains, battery) and pauses before the next round. A state
// reply is taken by its own kind, whichever of the five was asked, and the
// round goes on after it. Its form (TForm_Module) draws what it holds.

#include "supervision/monitoring_poll.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

class ModuleDisplay : public MonitoringPoll {
    Q_OBJECT
public:
    enum PollSteps { Identify = 1, Presence = 2, States = 3, Pause = 4 };
    static constexpr int CentralPosition = 8;
    static constexpr int BusPositionCount = 35;

    // The rows of a module's panel.
    enum Row { Tamper, LowVoltage, Mains, Dialogue, Supply, Rows };

    struct Dot {
        QColor colour;  // invalid until a reply has coloured it
        QString hint;
    };

    // The panel's title and the label and hint of each of its rows, by bus position.
    static QString PanelTitle(int position);
    static bool HasRow(int position, Row row);
    static QString RowLabel(int position, Row row);
    static QString RowHint(int position, Row row);

    explicit ModuleDisplay(MonitoringChannel channel, MonitoringPollDelays delays = {}, QObject *parent = nullptr);

    void start() override;
    // "Rafraîchir": the cycle again from the identification; the panels and
    // their colours stay until new replies change them.
    void SpeedButton_RafraichirClick();

    int PollStep() const { return m_pollStep; }
    int ModuleSubStep() const { return m_subStep; }
    const QString &identText() const { return m_identText; }
    // Bus positions of the panels shown, rising.
    const QList<int> &PanelList() const { return m_panels; }
    const Dot &dot(int position, Row row) const { return m_dots[size_t(position)][size_t(row)]; }

protected:
    void step() override;
    Taken takeReply(QByteArrayView payload) override;

private:
    bool ShowModuleIdent(QByteArrayView payload);
    bool LayoutModulePanels(QByteArrayView payload);
    Taken ShowModuleStates(QByteArrayView payload);

    int m_pollStep = Identify;
    int m_subStep = 1;
    int m_idleTicks = 0;
    QString m_identText;
    QList<int> m_panels;
    std::array<std::array<Dot, Rows>, BusPositionCount> m_dots; // by bus position
};
