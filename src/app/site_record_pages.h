#pragma once

#include <QHash>
#include <QString>
#include <QTabWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SiteRecord;
struct EquipmentBoxes;

// The four pages that the new-site form and the site record editor share:
// customer details, remote access and central, equipment, memo. Every
// control writes into the bound row as the user changes it; refresh() shows
// the row again after a rule has changed it.
class SiteRecordPages : public QTabWidget {
    Q_OBJECT
public:
    enum class Mode { NewSite, Editor };
    SiteRecordPages(Mode mode, QWidget *parent);

    void bind(SiteRecord *row);
    void refresh();
    void applyBoxes(const EquipmentBoxes &boxes);
    // Replaces the version list; selects the row's VERSION, or nothing when
    // the list does not hold it.
    void setVersions(const QStringList &versions);
    // The control in which the user types a column's text; nullptr for a
    // column typed nowhere.
    QWidget *typedIn(const QString &field) const { return m_typedIn.value(field); }
    // Shows the page that holds the control.
    void showPageOf(const QWidget *control);

    QLineEdit *DBEdit_Nom = nullptr;
    QLineEdit *DBEdit_client = nullptr;
    QLineEdit *DBEdit_Adresse = nullptr;
    QLineEdit *DBEdit_S_Adresse = nullptr;
    QLineEdit *DBEdit_Code_Post = nullptr;
    QLineEdit *DBEdit_Ville = nullptr;
    QLineEdit *DBEdit_Telephone = nullptr;
    QLineEdit *DBEdit_Telecopie = nullptr;
    QDateEdit *DBEdit_Date = nullptr; // DBEdit_Date_Creat_Site, or DBEdit_Date_Site in the editor
    QLineEdit *DBEdit_Mot_Passe = nullptr;
    QLineEdit *DBEdit_code_distant = nullptr;
    QLineEdit *DBEdit_Tel_Site = nullptr;
    QComboBox *DBComboBox_Ref_Cent = nullptr;
    QComboBox *DBComboBox_Version = nullptr;
    QCheckBox *DBCheckBox_NFA2P = nullptr;
    std::array<QCheckBox *, 16> DBCheckBox_Adr_ES{};
    std::array<QCheckBox *, 8> DBCheckBox_Adr_CL{};
    std::array<QCheckBox *, 8> DBCheckBox_Adr_LP{};
    QPushButton *ButtonExtensionSorties = nullptr;
    QCheckBox *DBCheckBox_Imprimante = nullptr;
    QCheckBox *DBCheckBox_Communication = nullptr;
    QCheckBox *DBCheckBox_Gsm = nullptr;
    QPlainTextEdit *DBMemo_Memo = nullptr;

signals:
    void nameChanged(const QString &text);
    void referenceChosen(const QString &refCent); // by the user only
    void versionChosen(const QString &version);   // by the user only
    void extensionsClicked();

private:
    SiteRecord *m_row = nullptr;
    std::vector<std::function<void()>> m_refreshers;
    QHash<QString, QWidget *> m_typedIn;
    // The memo as the row stores it and as the editor last showed it.
    QString m_memoStored;
    QString m_memoShown;

    QLineEdit *addEdit(QFormLayout *form, const QString &label, const QString &name, const QString &field,
                       bool digitsOnly);
    QCheckBox *addCheck(QWidget *parent, const QString &name, const QString &text, const QString &field);
    void write(const QString &field, const QString &text);
    void showMemo();
    void memoEdited();
};
