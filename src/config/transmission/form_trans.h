#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

class CyclicTestGroup;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class ReportingCodeGroup;

namespace ui {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbRadioGroup;
class SpinEdit;
} // namespace ui

// The transmitter: up to four destinations (DEST.DBF, one row each, shown
// one at a time under its tab) and the general settings (GENER.DBF and
// GENER1.DBF, one row each).
class TForm_Trans : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_Trans(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    void done(int result) override;

    // The destination of the current tab, 1 to 4.
    int currentDestination() const;
    // Moves DEST.DBF to the current tab's row, posting the row left.
    void GotoDestinationRow();
    // Brings the destination page in line with the current tab and the
    // destination's protocol and network.
    void RefreshDestinationPage();
    // Puts the current destination back to its factory state: default
    // flags and client field, and none of its reporting codes sent, in every
    // row of both code tables. Reports a failure and gives false then, with
    // nothing changed.
    bool ResetDestination();
    // Copies the current destination's protocol settings and codes to
    // another destination (1 to 4), all or nothing likewise.
    void CopyDestination(int target);

    void BitBtn_RazUsine1Click();
    void BitBtn_RecopieClick();

protected:
    void setUp() override;
    void storeOnClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDestinationPage();
    QWidget *buildGeneralPage();

    void TabSet_DestClick();
    void DBComboBox_Protocole1Click();
    void DBComboBox_Reseau1Change();
    void DBEdit_SonnerieChange();
    // Blanks leave a number and a client code when their destination is left.
    void removeDestinationBlanks();
    // COD_ENT.DBF read again once a reset or a copy wrote it (every refresh
    // reopens COD_CENT.DBF).
    void reopenInputCodes();
    // True when the destination is reached over IP: its number is the
    // central's IP destination 1 or 2.
    bool isIpDestination() const;

    TSite_Bd &m_bd;
    QString m_siteVersion;
    QString m_inputModules;
    // The destination's stored protocol as of the last page refresh: a
    // refused change puts it back.
    QString SavedProtocol;

    QTabWidget *TabbedNotebook_Trans;
    QTabBar *TabSet_Dest;
    ui::DbComboBox *DBComboBox_Reseau1;
    ui::DbComboBox *DBComboBox_Protocole1;
    QLabel *Label_Telephone1;
    ui::DbEdit *DBEdit_Telephone1;
    QLabel *Label_CodClient1;
    ui::DbEdit *DBEdit_CodClient1;
    ui::DbEdit *DBEdit_Prefixe;
    ui::DbComboBox *DBComboBox_Synthese;
    ui::DbCheckBox *DBCheckBox_AcqTel[3];
    ui::DbRadioGroup *DBRadioGroup_FinEv1;
    ui::DbEdit *DBEdit_Sonnerie;
    ReportingCodeGroup *m_codes;
    QPushButton *BitBtn_RazUsine1;
    QPushButton *BitBtn_Recopie;
    CyclicTestGroup *m_cyclicTest;
    ui::SpinEdit *SpinEdit_retard;
    QList<QWidget *> m_sectorLists; // per group, sectors 1 to 8
    QList<QWidget *> m_versionGatedControls;
};

extern TForm_Trans *Form_Trans;
