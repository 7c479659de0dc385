#pragma once

#include "config/transmission/reporting_codes.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dbase {
class Dataset;
class Query;
} // namespace dbase

namespace ui {
class ChoiceGroup;
class DbGrid;
} // namespace ui

// The reporting codes of one destination on the transmitter's destination
// page: the central's events (COD_CENT.DBF) or the inputs (COD_ENT.DBF) in a
// read-only grid showing the destination's code columns, and a small editor
// of one row's code. "&Modifier" (or a double-click) loads the selected row;
// "&Valider" writes the editor into the row it was loaded from and stays
// disabled until a row is loaded. Every refresh (destination, protocol or
// table changed) empties the editor and forgets the loaded row, so that
// nothing left in it can be written over another row's code.
class ReportingCodeGroup : public QGroupBox {
    Q_OBJECT
public:
    ReportingCodeGroup(dbase::Query *codCent, dbase::Query *codEnt, QWidget *parent);

    // Set once the site is known: which central events a destination sees
    // depends on it.
    void setSiteVersion(const QString &version) { m_siteVersion = version; }

    // Shows the rows and code columns of a destination (1 to 4) for its
    // protocol and empties the editor.
    void RefreshCodeGrid(int destination, const QString &protocol);
    // Reopens COD_CENT.DBF on the rows of the current protocol and version.
    void SelectCentraleRows();

    void LoadCodeEditor();
    void StoreCodeEditor();

signals:
    // The user switched between the central's events and the inputs.
    void tableChosen();

private:
    dbase::Query *currentTable() const;
    // How the row in the editor is reported.
    ProtocolKind kind() const { return m_rowKind; }
    void HideCodeEditor(bool withChoice);
    void RadioGroup_TransmisClick();
    void ComboBox_1Mot1Change();
    void showFirstField();
    void showSecondWord(bool shown);
    CodeEditorValues editorValues() const;

    dbase::Query *m_codCent;
    dbase::Query *m_codEnt;
    QString m_siteVersion;
    QString m_protocol;
    int m_destination = 1;
    ProtocolKind m_rowKind = ProtocolKind::Digital;
    int m_loadedRow = 0; // the row (from 1) of the current table the editor holds; 0: none
    ReportingCode m_loadedCode;

    ui::ChoiceGroup *RadioGroup_ChxCode1;
    ui::DbGrid *DBGrid_CodCent;
    ui::DbGrid *m_inputsGrid;
    QPushButton *Button_modifier;
    QPushButton *Button_valider;
    ui::ChoiceGroup *RadioGroup_Transmis;
    QLabel *Label_Debut;
    QComboBox *ComboBox_1Mot1;
    QLineEdit *MaskEdit_Debut;
    QLabel *Label_Fin;
    QComboBox *ComboBox_2Mot1;
    QLineEdit *MaskEdit_Fin;
};
