/*
 * Builds the four tab pages and ties each control to a column of the bound row. addEdit and
 * addCheck write the user's changes through write() and push a refresher that shows the column
 * again; addEdit also records its control in m_typedIn so an error can point back at it. refresh()
 * runs every refresher with this widget's signals blocked, and write() checks that, so a redisplay
 * never writes back. The memo keeps its stored text beside the shown text, so an edit replaces
 * only the changed span and keeps the stored line ends. setVersions and applyBoxes let the owning
 * form change the version list and which boxes are enabled.
 */
#include "app/site_record_pages.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "site/central_models.h"
#include "site/site_equipment.h"
#include "site/site_store.h"
#include "site/table_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

QString flagOf(bool checked)
{
    // 'O' for a checked box and 'N' otherwise. The refreshers treat any value but 'O' as
    // unchecked.
    return checked ? QStringLiteral("O") : QStringLiteral("N");
}

QString addressCaption(int address)
{
    // The address is padded to two digits: 7 gives 'Adresse 07'.
    return QStringLiteral("Adresse %1").arg(address, 2, 10, QLatin1Char('0'));
}

} // namespace

SiteRecordPages::SiteRecordPages(Mode mode, QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("TabbedNotebook_Creat_Site"));
    const bool editor = mode == Mode::Editor;

    auto *customer = new QWidget(this);
    auto *customerForm = new QFormLayout(customer);
    DBEdit_Nom = addEdit(customerForm, QStringLiteral("&Nom du site"), QStringLiteral("DBEdit_Nom"),
                         QStringLiteral("NOM"), false);
    // Forwarded as the pages' own signal, so it is muted while refresh() blocks this widget's
    // signals.
    connect(DBEdit_Nom, &QLineEdit::textChanged, this, &SiteRecordPages::nameChanged);
    DBEdit_client = addEdit(customerForm, QStringLiteral("&Client"), QStringLiteral("DBEdit_client"),
                            QStringLiteral("SOCIETE"), false);
    DBEdit_Adresse = addEdit(customerForm, QStringLiteral("A&dresse"), QStringLiteral("DBEdit_Adresse"),
                             QStringLiteral("ADRESSE"), false);
    DBEdit_S_Adresse = addEdit(customerForm, QStringLiteral("&suite Adresse"), QStringLiteral("DBEdit_S_Adresse"),
                               QStringLiteral("S_ADRESSE"), false);
    DBEdit_Code_Post = addEdit(customerForm, QStringLiteral("C&ode postal"), QStringLiteral("DBEdit_Code_Post"),
                               QStringLiteral("CODE_POST"), true);
    DBEdit_Ville =
        addEdit(customerForm, QStringLiteral("&Ville"), QStringLiteral("DBEdit_Ville"), QStringLiteral("VILLE"), false);
    DBEdit_Telephone = addEdit(customerForm, QStringLiteral("&Téléphone"), QStringLiteral("DBEdit_Telephone"),
                               QStringLiteral("TELEPHONE"), true);
    DBEdit_Telecopie = addEdit(customerForm, QStringLiteral("Téléco&pieur"), QStringLiteral("DBEdit_Telecopie"),
                               QStringLiteral("TELECOPIE"), true);
    DBEdit_Date = new QDateEdit(customer);
    DBEdit_Date->setObjectName(editor ? QStringLiteral("DBEdit_Date_Site") : QStringLiteral("DBEdit_Date_Creat_Site"));
    DBEdit_Date->setDisplayFormat(DateFormat);
    DBEdit_Date->setEnabled(!editor); // the creation date cannot be changed afterwards
    // The control's least date stands for a blank one, and shows blank.
    DBEdit_Date->setSpecialValueText(QStringLiteral(" "));
    connect(DBEdit_Date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        // The least date writes an empty DATE. Any other date is stored as dd/MM/yyyy text.
        write(QStringLiteral("DATE"), date == DBEdit_Date->minimumDate() ? QString() : date.toString(DateFormat));
    });
    m_refreshers.push_back([this] {
        const QDate date = QDate::fromString(m_row->value(QStringLiteral("DATE")), DateFormat);
        // A blank or unparsable DATE is shown as the least date, which the special text shows as
        // blank.
        DBEdit_Date->setDate(date.isValid() ? date : DBEdit_Date->minimumDate());
    });
    auto *datePanel = new QWidget(customer);
    datePanel->setObjectName(editor ? QStringLiteral("Panel1") : QStringLiteral("Panel_Date"));
    auto *dateForm = new QFormLayout(datePanel);
    QLabel *dateCaption = ui::Caption(QStringLiteral("&Date création Site."), datePanel);
    dateCaption->setBuddy(DBEdit_Date);
    dateForm->addRow(dateCaption, DBEdit_Date);
    customerForm->addRow(datePanel);
    addTab(customer, QStringLiteral("Coordonnées client"));

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    auto *remote = new QGroupBox(QStringLiteral(" Téléparamétre "), central);
    auto *remoteForm = new QFormLayout(remote);
    DBEdit_Mot_Passe = addEdit(remoteForm, QStringLiteral("Mot de Passe"), QStringLiteral("DBEdit_Mot_Passe"),
                               QStringLiteral("MOT_PASSE"), false);
    DBEdit_Mot_Passe->setEchoMode(QLineEdit::Password);
    DBEdit_Mot_Passe->setEnabled(!editor); // the site password is changed elsewhere
    DBEdit_code_distant = addEdit(remoteForm, QStringLiteral("Code Accés distant"),
                                  QStringLiteral("DBEdit_code_distant"), QStringLiteral("CODE_DIST"), true);
    DBEdit_Tel_Site = addEdit(remoteForm, QStringLiteral("Téléphone"), QStringLiteral("DBEdit_Tel_Site"),
                              QStringLiteral("TELE_SITE"), true);
    centralLayout->addWidget(remote);

    auto *centralGroup = new QGroupBox(QStringLiteral(" Centrale "), central);
    auto *centralForm = new QFormLayout(centralGroup);
    DBComboBox_Ref_Cent = new QComboBox(centralGroup);
    DBComboBox_Ref_Cent->setObjectName(QStringLiteral("DBComboBox_Ref_Cent"));
    DBComboBox_Ref_Cent->addItems(CentralReferences());
    DBComboBox_Ref_Cent->setEnabled(!editor); // a site keeps its central's reference
    // activated fires only for the user's choices, not for the refresher's setCurrentIndex. The
    // row is written before the signal, so listeners already see the new REF_CENT.
    connect(DBComboBox_Ref_Cent, &QComboBox::activated, this, [this](int index) {
        const QString refCent = DBComboBox_Ref_Cent->itemText(index);
        write(QStringLiteral("REF_CENT"), refCent);
        emit referenceChosen(refCent);
    });
    m_refreshers.push_back([this] {
        // findText gives -1 for a reference missing from the list, which leaves the combo with
        // nothing selected.
        DBComboBox_Ref_Cent->setCurrentIndex(DBComboBox_Ref_Cent->findText(m_row->value(QStringLiteral("REF_CENT"))));
    });
    centralForm->addRow(QStringLiteral("Référence"), DBComboBox_Ref_Cent);
    DBComboBox_Version = new QComboBox(centralGroup);
    DBComboBox_Version->setObjectName(QStringLiteral("DBComboBox_Version"));
    connect(DBComboBox_Version, &QComboBox::activated, this, [this](int index) {
        const QString version = DBComboBox_Version->itemText(index);
        write(QStringLiteral("VERSION"), version);
        emit versionChosen(version);
    });
    centralForm->addRow(QStringLiteral("Version"), DBComboBox_Version);
    DBCheckBox_NFA2P = addCheck(centralGroup, QStringLiteral("DBCheckBox_NFA2P"), QStringLiteral("Modèle NFA2P"),
                                QStringLiteral("NFA2P"));
    DBCheckBox_NFA2P->setEnabled(false); // derived from the model and version, never typed
    centralForm->addRow(DBCheckBox_NFA2P);
    centralLayout->addWidget(centralGroup);
    addTab(central, QStringLiteral("Centrale -Téléparamétre"));

    auto *equipment = new QWidget(this);
    auto *equipmentLayout = new QGridLayout(equipment);
    auto *modules =
        new QGroupBox(editor ? QStringLiteral(" Modules E/S ") : QStringLiteral(" EXM Modules E/S "), equipment);
    auto *modulesGrid = new QGridLayout(modules);
    // Sixteen boxes in two columns of eight: address 9 goes to row 1, column 1.
    for (int address = 0; address <= 15; ++address) {
        DBCheckBox_Adr_ES[address] =
            addCheck(modules, QStringLiteral("DBCheckBox_Adr_ES%1").arg(address, 2, 10, QLatin1Char('0')),
                     addressCaption(address), ModuleField(address));
        modulesGrid->addWidget(DBCheckBox_Adr_ES[address], address % 8, address / 8);
    }
    DBCheckBox_Adr_ES[0]->setEnabled(false); // the central's own board is always there
    ButtonExtensionSorties = new QPushButton(QStringLiteral("Extensions Sorties"), modules);
    ButtonExtensionSorties->setObjectName(QStringLiteral("ButtonExtensionSorties"));
    connect(ButtonExtensionSorties, &QPushButton::clicked, this, &SiteRecordPages::extensionsClicked);
    // The button spans both columns, under the eight rows of boxes.
    modulesGrid->addWidget(ButtonExtensionSorties, 8, 0, 1, 2);
    equipmentLayout->addWidget(modules, 0, 0, 3, 1);

    auto *keypads = new QGroupBox(QStringLiteral(" Claviers "), equipment);
    auto *readers = new QGroupBox(QStringLiteral(" Lecteurs prox "), equipment);
    auto *keypadsGrid = new QGridLayout(keypads);
    auto *readersGrid = new QGridLayout(readers);
    for (int address = 0; address <= 7; ++address) {
        DBCheckBox_Adr_CL[address] =
            addCheck(keypads, QStringLiteral("DBCheckBox_Adr_CL%1").arg(address, 2, 10, QLatin1Char('0')),
                     addressCaption(address), KeypadField(address));
        // Four rows of two columns for keypads and readers alike: address 5 goes to row 1, column
        // 1.
        keypadsGrid->addWidget(DBCheckBox_Adr_CL[address], address % 4, address / 4);
        DBCheckBox_Adr_LP[address] =
            addCheck(readers, QStringLiteral("DBCheckBox_Adr_LP%1").arg(address, 2, 10, QLatin1Char('0')),
                     addressCaption(address), ReaderField(address));
        readersGrid->addWidget(DBCheckBox_Adr_LP[address], address % 4, address / 4);
    }
    equipmentLayout->addWidget(keypads, 0, 1);
    equipmentLayout->addWidget(readers, 1, 1);

    // Each single box sits alone in a titled group on grid row 3, below the module group, which
    // spans rows 0 to 2.
    const auto singleBox = [&](const QString &caption, const QString &name, const QString &field, int column) {
        auto *group = new QGroupBox(caption, equipment);
        // The box has no text of its own; the group's title serves as its caption.
        auto *box = addCheck(group, name, QString(), field);
        (new QVBoxLayout(group))->addWidget(box);
        equipmentLayout->addWidget(group, 3, column);
        return box;
    };
    DBCheckBox_Imprimante =
        singleBox(QStringLiteral(" Imprimante "), QStringLiteral("DBCheckBox_Imprimante"), QStringLiteral("IMP"), 0);
    DBCheckBox_Communication = singleBox(editor ? QStringLiteral(" Transmetteur ") : QStringLiteral("Transmetteur"),
                                         QStringLiteral("DBCheckBox_Communication"), QStringLiteral("COM"), 1);
    DBCheckBox_Gsm = singleBox(editor ? QStringLiteral(" GSM") : QStringLiteral(" GSM "),
                               QStringLiteral("DBCheckBox_Gsm"), QStringLiteral("GSM"), 2);
    addTab(equipment, QStringLiteral("Equipement"));

    auto *memoPage = new QWidget(this);
    DBMemo_Memo = new QPlainTextEdit(memoPage);
    DBMemo_Memo->setObjectName(QStringLiteral("DBMemo_Memo"));
    // Named as its tab, which is no label of it.
    DBMemo_Memo->setAccessibleName(QStringLiteral("Mémo"));
    connect(DBMemo_Memo, &QPlainTextEdit::textChanged, this, &SiteRecordPages::memoEdited);
    // Registered by hand because the memo is not built by addEdit, so an error on MEMO can still
    // find its control.
    m_typedIn.insert(QStringLiteral("MEMO"), DBMemo_Memo);
    m_refreshers.push_back([this] { showMemo(); });
    (new QVBoxLayout(memoPage))->addWidget(DBMemo_Memo);
    addTab(memoPage, QStringLiteral("Mémo"));
}

QLineEdit *SiteRecordPages::addEdit(QFormLayout *form, const QString &label, const QString &name, const QString &field,
                                    bool digitsOnly)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(name);
    // The maximum length is the column's width in the site index table, so typed text always fits
    // the column.
    edit->setMaxLength(SiteIndexTable().column(field).width);
    if (digitsOnly)
        new ui::KeyFilter(ui::KeySet::Digits, edit); // telephone numbers, codes and post codes
    // textEdited, not textChanged, so the refresher's setText does not write back.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { write(field, text); });
    m_refreshers.push_back([this, edit, field] { edit->setText(m_row->value(field)); });
    // Keyed by column, so typedIn() can map a data error's field to its control.
    m_typedIn.insert(field, edit);
    QLabel *caption = ui::Caption(label, form->parentWidget());
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}

QCheckBox *SiteRecordPages::addCheck(QWidget *parent, const QString &name, const QString &text, const QString &field)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // clicked is emitted only by the user, so the refresher's setChecked writes nothing.
    connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { write(field, flagOf(checked)); });
    m_refreshers.push_back([this, box, field] { box->setChecked(m_row->value(field) == QLatin1String("O")); });
    return box;
}

namespace {

// Where each character of a memo as the editor shows it starts in the stored
// text, and where the text ends: a line end of the stored text (CR LF, LF
// or a lone CR) is one character in the editor.
QList<qsizetype> ShownToStored(const QString &stored)
{
    // For 'a\r\nb' the starts are 0, 1 and 3, then the end 4. The editor's 'a\nb' has three
    // characters, and its second one maps to the CR LF.
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        starts << i;
        if (stored[i] == u'\r' && i + 1 < stored.size() && stored[i + 1] == u'\n')
            ++i;
    }
    starts << stored.size();
    return starts;
}

// The line end a memo uses, CR LF when it has none yet, as the stored sites do.
QString LineEndOf(const QString &stored)
{
    // CR LF wins when present, and also when the memo has no line end at all; otherwise LF if any,
    // else a lone CR. 'a\nb\rc' gives LF.
    if (stored.contains(QLatin1String("\r\n")) || !(stored.contains(u'\n') || stored.contains(u'\r')))
        return QStringLiteral("\r\n");
    return stored.contains(u'\n') ? QStringLiteral("\n") : QStringLiteral("\r");
}

} // namespace

void SiteRecordPages::showMemo()
{
    // Kept so that later edits can be spliced into the stored text.
    m_memoStored = m_row->value(QStringLiteral("MEMO"));
    QString shown = m_memoStored;
    // CR LF is replaced first and lone CRs after, so a CR LF does not turn into two line ends.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // Blocks textChanged, so showing the memo does not call memoEdited and write it back.
    const QSignalBlocker quiet(DBMemo_Memo);
    DBMemo_Memo->setPlainText(shown);
    // Read back from the control rather than taken from shown, because memoEdited compares against
    // what the control actually holds.
    m_memoShown = DBMemo_Memo->toPlainText();
}

// Only what the installer changed is stored anew: the rest of the memo keeps
// its bytes, line ends included, and a new line takes the memo's line end.
void SiteRecordPages::memoEdited()
{
    const QString shown = DBMemo_Memo->toPlainText();
    const QList<qsizetype> starts = ShownToStored(m_memoStored);
    QString stored;
    // The splice needs one start per shown character plus the end. Otherwise the whole shown text
    // is stored, with the memo's line end.
    if (starts.size() == m_memoShown.size() + 1) {
        qsizetype prefix = 0;
        // Finds the common prefix and then the common suffix, with the suffix bounded so it cannot
        // overlap the prefix. Old 'ab\ncd' and new 'ab\nXcd' give prefix 3, suffix 2 and typed
        // 'X'.
        while (prefix < qMin(shown.size(), m_memoShown.size()) && shown[prefix] == m_memoShown[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < qMin(shown.size(), m_memoShown.size()) - prefix &&
               shown[shown.size() - 1 - suffix] == m_memoShown[m_memoShown.size() - 1 - suffix])
            ++suffix;
        QString typed = shown.mid(prefix, shown.size() - suffix - prefix);
        // Line ends in the typed span take the memo's own line end.
        typed.replace(u'\n', LineEndOf(m_memoStored));
        // starts maps shown positions back to stored ones. With stored 'ab\r\ncd' and starts 0, 1,
        // 2, 4, 5 and end 6, this gives 'ab\r\n' + 'X' + 'cd'.
        stored = m_memoStored.left(starts[prefix]) + typed + m_memoStored.mid(starts[m_memoShown.size() - suffix]);
    } else {
        stored = QString(shown).replace(u'\n', LineEndOf(m_memoStored));
    }
    m_memoStored = stored;
    m_memoShown = shown;
    // Written after both copies are updated, so the next edit is compared against this one.
    write(QStringLiteral("MEMO"), stored);
}

void SiteRecordPages::write(const QString &field, const QString &text)
{
    // Nothing is written without a bound row, or while refresh() blocks this widget's signals.
    if (m_row && !signalsBlocked())
        m_row->setValue(field, text);
}

void SiteRecordPages::bind(SiteRecord *row)
{
    m_row = row;
    // Shows the new row at once.
    refresh();
}

void SiteRecordPages::refresh()
{
    if (!m_row)
        return;
    // This blocks the pages' own signals, not the controls'. The controls still emit, but write()
    // and the forwarded signals are muted.
    const QSignalBlocker blocker(this);
    for (const auto &refresh : m_refreshers)
        refresh();
    // Set here because the version combo has no refresher; a version missing from the list selects
    // nothing.
    DBComboBox_Version->setCurrentIndex(DBComboBox_Version->findText(m_row->value(QStringLiteral("VERSION"))));
}

void SiteRecordPages::showPageOf(const QWidget *control)
{
    for (int page = 0; page < count(); ++page) {
        // The page whose widget contains the control, at any depth, becomes current. A control on
        // no page changes nothing.
        if (widget(page)->isAncestorOf(control))
            setCurrentIndex(page);
    }
}

void SiteRecordPages::setVersions(const QStringList &versions)
{
    DBComboBox_Version->clear();
    DBComboBox_Version->addItems(versions);
    if (m_row)
        DBComboBox_Version->setCurrentIndex(versions.indexOf(m_row->value(QStringLiteral("VERSION"))));
}

void SiteRecordPages::applyBoxes(const EquipmentBoxes &boxes)
{
    // Starts at 1, so address 0 stays disabled as the constructor set it.
    for (int address = 1; address <= 15; ++address)
        DBCheckBox_Adr_ES[address]->setEnabled(boxes.modules[address]);
    for (int address = 0; address <= 7; ++address) {
        DBCheckBox_Adr_CL[address]->setEnabled(boxes.keypads[address]);
        DBCheckBox_Adr_LP[address]->setEnabled(boxes.readers[address]);
    }
    DBCheckBox_Imprimante->setEnabled(boxes.printer);
    DBCheckBox_Gsm->setEnabled(boxes.gsm);
    ButtonExtensionSorties->setEnabled(boxes.extensions);
}
