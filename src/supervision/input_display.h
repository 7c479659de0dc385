#pragma once

// The input display's logic: identifies the central, learns which EXM
// modules are present, asks the description of every input shown, then the
// state pages of the chosen view, and asks them again when an input changes.
// A description is kept under the input it names, a state page under the
// inputs of the page its type names, as the central reports them. Its form
// (TForm_EXM) draws what it holds.

#include "supervision/monitoring_poll.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

class InputDisplay : public MonitoringPoll {
    Q_OBJECT
public:
    static constexpr int Inputs = 128;
    static constexpr int InputsPerPanel = 8;
    static constexpr int LabelLength = 19; // the longest label a central sends

    enum PollSteps { Identify = 1, Presence = 2, Descriptions = 3, StatesPage1 = 4, StatesPage2 = 5, Idle = 6 };
    // The radio buttons "Etats", "Autoprotections", "Alarmes".
    enum class View { States, Tamper, Alarms };

    // State classes, the index of the hint and colour tables.
    enum StateClass { Inaccessible = 0, NoFault = 10, Alarm = 11, Tamper = 12 };
    static QString StateName(int stateClass);
    static QColor StateColour(int stateClass);
    // Of the function 1-19 and the wiring 1-4 that a description gives; any
    // other value reads as unknown.
    static QString FunctionName(int function);
    static QString WiringName(int wiring);

    struct Input {
        QString label;      // the label the central gave; empty while none
        QString hint;       // its description, four lines; empty until described
        int wiring = 0;     // 1-4 from its description, 0 while unknown
        int stateClass = Inaccessible;
    };

    explicit InputDisplay(MonitoringChannel channel, MonitoringPollDelays delays = {}, QObject *parent = nullptr);

    void start() override;
    // "Rafraîchir" and the radio buttons: everything back to "Inaccessible",
    // and the whole cycle again.
    void SpeedButton_RafraichirClick();
    void setView(View view);
    View view() const { return m_view; }
    // An input changed: its states are asked again once the round is done.
    void requestRefresh() { m_refreshRequested = true; }

    int PollStep() const { return m_pollStep; }
    // "Varnelis 7440 307/xxx", "Modèle inconnu", empty before the first reply.
    const QString &identText() const { return m_identText; }
    int reportedModel() const { return m_reportedModel; }
    // The central (0), then the present modules 1-15 in rising order.
    const QList<int> &PanelList() const { return m_panels; }
    // The inputs of the panels shown, in order.
    const QList<int> &InputList() const { return m_inputList; }
    const Input &input(int index) const { return m_inputs[size_t(index)]; }
    // The label the central gave the input, else "Entrée " and its code ("Entrée 011").
    QString caption(int index) const;
    // "Scrutation ..." while the descriptions are asked; empty otherwise.
    const QString &progressText() const { return m_progress; }

protected:
    void step() override;
    Taken takeReply(QByteArrayView payload) override;

private:
    void resetStates();
    bool ShowExmIdent(QByteArrayView payload);
    bool LayoutExmPanels(QByteArrayView payload);
    Taken SetInputDescription(QByteArrayView payload);
    Taken ShowInputStates(QByteArrayView payload);
    int ClassifyInputState(int input, int nibble) const;

    View m_view = View::States;
    int m_pollStep = Identify;
    int m_reportedModel = -1;
    QString m_identText;
    QList<int> m_panels;
    QList<int> m_inputList;
    int m_describedCount = 0;
    std::array<Input, Inputs> m_inputs;
    QString m_progress;
    int m_idleTicks = 0;
    bool m_refreshRequested = false;
};
