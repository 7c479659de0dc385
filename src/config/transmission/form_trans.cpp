/*
 * Builds and runs the transmitter editor: a destination page showing one DEST row at a time,
 * chosen by a bottom tab bar, and a general page over the GENER and GENER1 rows. setUp reads the
 * site row for the version and input modules, enables the version-gated controls, opens the
 * input-code query and the three tables in edit state, then refreshes the page for the first tab.
 * A tab switch strips blanks, moves DEST to the tab's row and refreshes. Protocol changes, factory
 * reset and copy write the files through ResetDestinationTables or CopyDestinationTables first and
 * only then touch the open row. done checks the ring count and the cyclic test before closing, and
 * storeOnClose writes the delay spin box into RET_RTC.
 */
#include "config/transmission/form_trans.h"

#include "config/transmission/cyclic_test_group.h"
#include "config/transmission/destination_tables.h"
#include "config/transmission/form_recopie_choix_dest.h"
#include "config/transmission/reporting_code_group.h"
#include "platform/dbase/user_error.h"
#include "platform/ui/accessible_names.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/field_link.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/whole_number.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ui;

TForm_Trans *Form_Trans = nullptr;

namespace {

// The protocol text that switches the page to its voice layout: greeting list instead of client
// code, " Accès utilisateur " as title, and blanks kept in the client field.
const QString Voice = QStringLiteral("PHONIQUE");
// Must match the network list's items exactly; either one makes the destination an IP destination.
const QStringList IpNetworks{QStringLiteral("Res. LAN/WAN"), QStringLiteral("GSM GPRS")};
// The only numbers an IP destination keeps, compared after blanks are removed.
const QStringList IpDestinations{QStringLiteral("1"), QStringLiteral("2")};

// Number of tabs, of DEST rows walked and of destinations; OtherDestinations then always gives
// three, one per acknowledge box.
constexpr int DestinationCount = 4;
// Bounds of SpinEdit_retard, matching its caption "Valeur de 1..3600s".
constexpr int MinLineDelay = 1;
constexpr int MaxLineDelay = 3600;
// Index of the general tab, added second in the constructor; done shows it when the cyclic test
// has a fault.
constexpr int GeneralPage = 1;

// Sixteen optional digits shown in pairs; only the digits are stored.
const QString TelephoneMask = QStringLiteral("00 00 00 00 00 00 00 00;.");

// The versions whose central takes the acknowledgement mode, the call-back
// number, the cyclic test's arming condition and the remote prefix.
bool HasRemoteSettings(const QString &version)
{
    // An exact match is needed: any version not listed leaves the gated controls disabled.
    static const QStringList versions{"203/xxx", "204/xxx", "205/xxx", "206/xxx", "305/xxx", "306/xxx", "307/xxx"};
    return versions.contains(version);
}

// Only these two codes keep sectors 5 to 8 of every sector group enabled in setUp.
bool IsLargeModel(int modelCode)
{
    return modelCode == 3 || modelCode == 6;
}

DbRadioGroup *YesNoGroup(const QString &caption, dbase::Dataset *table, const QString &fieldName, QWidget *parent)
{
    // Stores "O" for OUI and "N" for NON in fieldName.
    return new DbRadioGroup(caption, {"OUI", "NON"}, {"O", "N"}, table, fieldName, parent, 2);
}

DbEdit *TelephoneEdit(dbase::Dataset *table, const QString &fieldName, QWidget *parent)
{
    // Shared by the destination number and the call-back number, so both get the same pairs mask
    // and are stored without blanks.
    auto *edit = new DbEdit(table, fieldName, parent);
    edit->setInputMask(TelephoneMask);
    edit->storeWithoutBlanks();
    return edit;
}

// The destinations other than `destination`, in increasing order.
QList<int> OtherDestinations(int destination)
{
    // For destination 2 this gives {1, 3, 4}; RefreshDestinationPage reads exactly three entries.
    QList<int> others;
    for (int d = 1; d <= DestinationCount; ++d) {
        if (d != destination)
            others << d;
    }
    return others;
}

void WriteField(dbase::Dataset &dataset, const QString &fieldName, const QString &value)
{
    // Only a browsing dataset is put in edit state, so a row already being edited keeps its
    // pending changes.
    if (dataset.state() == dbase::Dataset::State::Browse)
        dataset.edit();
    dataset.fieldByName(fieldName).setAsString(value);
}

// Numbers and codes are stored without blanks, also those of a row read
// back from a central with blanks in them.
void RemoveBlanks(DbEdit *edit)
{
    // An edit with no linked field is left alone.
    dbase::Field *field = edit->link()->field();
    if (!field)
        return;
    QString value = field->asString();
    // Written only when a blank is present, e.g. "01 23" becomes "0123"; a value without blanks
    // leaves the row's state untouched.
    if (value.contains(u' '))
        WriteField(*edit->link()->dataset(), edit->link()->fieldName(), value.remove(u' '));
}

} // namespace

TForm_Trans::TForm_Trans(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral(" Transmetteur."), CloseKind::Cancel)
    , m_bd(bd)
{
    // The five datasets this form works on are registered with the base form.
    addDataset(&m_bd.Table_Dest);
    addDataset(&m_bd.Table_Gener);
    addDataset(&m_bd.Table_Gener1);
    addDataset(&m_bd.Table_CodCent);
    addDataset(&m_bd.Table_CodEnt);

    TabbedNotebook_Trans = Named(new QTabWidget(this), QStringLiteral("TabbedNotebook_Trans"));
    // Destination page at index 0, general page at index 1, as GeneralPage expects.
    TabbedNotebook_Trans->addTab(buildDestinationPage(), QStringLiteral("&Destinataires:"));
    TabbedNotebook_Trans->addTab(buildGeneralPage(), QStringLiteral("&Généraux:"));
    body()->addWidget(TabbedNotebook_Trans);
}

QWidget *TForm_Trans::buildDestinationPage()
{
    dbase::Table *dest = &m_bd.Table_Dest;
    auto *page = new QWidget(this);

    // The last two captions are the IpNetworks entries.
    DBComboBox_Reseau1 =
        Named(new DbComboBox({"Public RTC", "Public AUTOCOM", "Prive AUTOCOM", "GSM VOIX", "GSM GPRS", "Res. LAN/WAN"},
                             dest, QStringLiteral("RESEAU"), page),
              QStringLiteral("DBComboBox_Reseau1"));
    // activated fires only on a choice by the user, not when the box is set from the field.
    connect(DBComboBox_Reseau1, &QComboBox::activated, this,
            [this] { RunCommand([this] { DBComboBox_Reseau1Change(); }); });
    // "PHONIQUE" is the Voice protocol that RefreshDestinationPage checks.
    DBComboBox_Protocole1 = Named(new DbComboBox({"PHONIQUE", "DIGITAL 1", "DIGITAL 1   I", "DIGITAL 7", "DIGIT SIA N1",
                                                  "DIGIT SIA N2", "DIGIT SIA N3", "DIGIT CID"},
                                                 dest, QStringLiteral("PROTOCOLE"), page),
                                  QStringLiteral("DBComboBox_Protocole1"));
    connect(DBComboBox_Protocole1, &QComboBox::activated, this,
            [this] { RunCommand([this] { DBComboBox_Protocole1Click(); }); });

    Label_Telephone1 = Named(Caption(QStringLiteral("Téléphone"), page), QStringLiteral("Label_Telephone1"));
    DBEdit_Telephone1 =
        Named(TelephoneEdit(dest, QStringLiteral("TELEPHONE"), page), QStringLiteral("DBEdit_Telephone1"));
    // The filter replaces key presses for an IP destination and strips blanks when focus leaves.
    DBEdit_Telephone1->installEventFilter(this);
    // Whatever way a text arrives (a paste included), an IP destination
    // keeps only "1" or "2".
    connect(DBEdit_Telephone1, &QLineEdit::textEdited, this, [this] {
        // textEdited fires only on user edits; e.g. pasting "3" on an IP destination empties the
        // field, while " 1" stays.
        if (isIpDestination() && !IpDestinations.contains(DBEdit_Telephone1->text().remove(u' ')))
            DBEdit_Telephone1->clear();
    });

    Label_CodClient1 = Named(Caption(QStringLiteral("Code client"), page), QStringLiteral("Label_CodClient1"));
    DBEdit_CodClient1 = Named(new DbEdit(dest, QStringLiteral("NU_CLIENT"), page), QStringLiteral("DBEdit_CodClient1"));
    // Eight digits.
    DBEdit_CodClient1->setInputMask(QStringLiteral("00000000;."));
    // Blanks are stripped on focus out, except in voice mode.
    DBEdit_CodClient1->installEventFilter(this);
    // Bound to NU_CLIENT like DBEdit_CodClient1: in voice mode the same field holds the greeting
    // choice; RefreshDestinationPage shows one of the two.
    DBComboBox_Synthese =
        Named(new DbComboBox({"Enregistré", "Par défaut", "Aucun"}, dest, QStringLiteral("NU_CLIENT"), page),
              QStringLiteral("DBComboBox_Synthese"));
    // The greeting list of the voice protocol lies over the client code.
    auto *client = new QWidget(page);
    client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *clientStack = new QStackedLayout(client);
    // StackAll leaves both widgets showable; visibility is then switched by RefreshDestinationPage
    // alone.
    clientStack->setStackingMode(QStackedLayout::StackAll);
    clientStack->addWidget(DBEdit_CodClient1);
    clientStack->addWidget(DBComboBox_Synthese);

    auto *acknowledge = new QGroupBox(QStringLiteral(" Acquitte "), page);
    auto *acknowledgeLayout = new QVBoxLayout(acknowledge);
    // Fields ACQ_TEL1 to ACQ_TEL3 are fixed; their captions change per tab, e.g. "Tel 1", "Tel 2",
    // "Tel 4" on destination 3.
    for (int i = 0; i < 3; ++i) {
        DBCheckBox_AcqTel[i] =
            Named(new DbCheckBox(QString(), dest, QStringLiteral("ACQ_TEL%1").arg(i + 1), acknowledge),
                  QStringLiteral("DBCheckBox_AcqTel%1%2").arg(i + 1).arg(1));
        acknowledgeLayout->addWidget(DBCheckBox_AcqTel[i]);
    }
    DBRadioGroup_FinEv1 = Named(YesNoGroup(QStringLiteral(" Fin événement "), dest, QStringLiteral("FIN_EV"), page),
                                QStringLiteral("DBRadioGroup_FinEv1"));
    auto *listenIn = Named(YesNoGroup(QStringLiteral(" Ecoute "), dest, QStringLiteral("ECOUTE"), page),
                           QStringLiteral("DBRadioGroup_Ecoute1"));

    // The code grid over both code tables; choosing its table triggers a page refresh.
    m_codes = new ReportingCodeGroup(&m_bd.Table_CodCent, &m_bd.Table_CodEnt, page);
    connect(m_codes, &ReportingCodeGroup::tableChosen, this,
            [this] { RunCommand([this] { RefreshDestinationPage(); }); });
    BitBtn_RazUsine1 = Named(new QPushButton(QStringLiteral("&RAZ usine"), page), QStringLiteral("BitBtn_RazUsine1"));
    connect(BitBtn_RazUsine1, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn_RazUsine1Click(); }); });
    BitBtn_Recopie = Named(new QPushButton(QStringLiteral("Re&copie infos"), page), QStringLiteral("BitBtn_Recopie"));
    connect(BitBtn_Recopie, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn_RecopieClick(); }); });

    // Tab index 0 to 3 stands for destination 1 to 4.
    TabSet_Dest = Named(new QTabBar(page), QStringLiteral("TabSet_Dest"));
    TabSet_Dest->setShape(QTabBar::RoundedSouth);
    for (int d = 1; d <= DestinationCount; ++d)
        TabSet_Dest->addTab(QStringLiteral("Destinataire &%1").arg(d));
    // TabSet_DestClick blocks this signal while it puts the tab back after a failed move.
    connect(TabSet_Dest, &QTabBar::currentChanged, this, [this] { RunCommand([this] { TabSet_DestClick(); }); });

    auto *settings = new QGridLayout;
    QLabel *network = Caption(QStringLiteral("Réseau"), page);
    // Buddies let the caption's mnemonic focus its control.
    network->setBuddy(DBComboBox_Reseau1);
    QLabel *protocol = Caption(QStringLiteral("Protocole"), page);
    protocol->setBuddy(DBComboBox_Protocole1);
    Label_Telephone1->setBuddy(DBEdit_Telephone1);
    // The client code and the greeting share the place beside their caption,
    // each shown alone under its own caption.
    SetSpokenName(DBEdit_CodClient1, QStringLiteral("Code client"));
    SetSpokenName(DBComboBox_Synthese, QStringLiteral("Message Accueil"));
    settings->addWidget(network, 0, 0);
    settings->addWidget(DBComboBox_Reseau1, 0, 1);
    settings->addWidget(protocol, 1, 0);
    settings->addWidget(DBComboBox_Protocole1, 1, 1);
    settings->addWidget(Label_Telephone1, 2, 0);
    settings->addWidget(DBEdit_Telephone1, 2, 1);
    settings->addWidget(Label_CodClient1, 3, 0);
    settings->addWidget(client, 3, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(settings);
    top->addWidget(acknowledge);
    top->addWidget(Line(page, {DBRadioGroup_FinEv1, listenIn}, Qt::Vertical));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_codes, 1);
    layout->addLayout(ButtonRow({BitBtn_RazUsine1, BitBtn_Recopie}));
    layout->addWidget(TabSet_Dest);
    return page;
}

QWidget *TForm_Trans::buildGeneralPage()
{
    dbase::Table *gener = &m_bd.Table_Gener;
    dbase::Table *gener1 = &m_bd.Table_Gener1;
    auto *page = new QWidget(this);

    // A group of eight lists, one per sector, over the columns prefix1 to prefix8.
    const auto sectorGroup = [&](const QString &caption, const QStringList &items, const QString &prefix,
                                 const QString &name, int firstNumber, QWidget *extra) {
        auto *group = new QGroupBox(caption, page);
        auto *grid = new QGridLayout(group);
        grid->addWidget(Caption(QStringLiteral("Conditions par Secteur "), group), 0, 0, 1, 4);
        for (int sector = 1; sector <= 8; ++sector) {
            auto *list = Named(new DbComboBox(items, gener, prefix + QString::number(sector), group),
                               QStringLiteral("DBComboBox%1_%2").arg(firstNumber + sector - 1).arg(name));
            // Eight entries per group in sector order, so index % 8 is the sector minus one; setUp
            // relies on this.
            m_sectorLists << list;
            const int row = 1 + (sector - 1) % 4;
            const int column = (sector - 1) / 4 * 2;
            grid->addWidget(Caption(QString::number(sector), group), row, column);
            grid->addWidget(list, row, column + 1);
        }
        if (extra)
            grid->addWidget(extra, 5, 0, 1, 4);
        return group;
    };
    const QStringList answerConditions{"Indifférent", "Marche", "Arrêt"};
    const QStringList transmitConditions{"Indifférent", "Marche", "Arrêt", "Non transmis"};

    DBEdit_Sonnerie = Named(new DbEdit(gener, QStringLiteral("REP_SON"), page), QStringLiteral("DBEdit_Sonnerie"));
    // A sign shows a count stored below the range ("-1") whole.
    DBEdit_Sonnerie->setInputMask(QStringLiteral("#0;."));
    // Wide enough for four digits plus a margin.
    DBEdit_Sonnerie->setFixedWidth(DBEdit_Sonnerie->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    // Connected directly, not through RunCommand.
    connect(DBEdit_Sonnerie, &QLineEdit::textEdited, this, &TForm_Trans::DBEdit_SonnerieChange);
    auto *secondCall = Named(new DbCheckBox(QStringLiteral("Au 2eme Appel"), gener, QStringLiteral("REP_2AP"), page),
                             QStringLiteral("DBCheckBox1"));
    auto *rings = Line(page, {Caption(QStringLiteral("Nb. Sonnerie "), page), DBEdit_Sonnerie, secondCall});
    auto *answer = sectorGroup(QStringLiteral(" Réponse transmetteur "), answerConditions, QStringLiteral("REP_ASS"),
                               QStringLiteral("Reponse"), 1, rings);

    // The cyclic test spans both general rows.
    m_cyclicTest = new CyclicTestGroup(QStringLiteral(" Test cyclique RTC "), gener, gener1, page);

    auto *events = sectorGroup(QStringLiteral("Transmission Evénements "), transmitConditions, QStringLiteral("EV_ASS"),
                               QStringLiteral("Evenement"), 9, nullptr);
    auto *arming = sectorGroup(QStringLiteral("Transmission M/A "), transmitConditions, QStringLiteral("MA_ASS"),
                               QStringLiteral("Transmission"), 17, nullptr);

    // Not bound to a field: setUp loads RET_RTC into it and storeOnClose writes it back.
    SpinEdit_retard = Named(new SpinEdit(page), QStringLiteral("SpinEdit_retard"));
    SpinEdit_retard->setMinimum(MinLineDelay);
    SpinEdit_retard->setMaximum(MaxLineDelay);
    auto *delay = Group(QStringLiteral(" &Retard RTC "), page,
                        {SpinEdit_retard, Caption(QStringLiteral("Valeur de 1..3600s"), page)}, Qt::Horizontal);

    auto *remoteManagement = Named(YesNoGroup(QStringLiteral(" Télégestion "), gener, QStringLiteral("TG"), page),
                                   QStringLiteral("DBRadioGroup_TelegGen"));
    auto *remoteSetting = Named(YesNoGroup(QStringLiteral(" Paramétrage "), gener, QStringLiteral("PG"), page),
                                QStringLiteral("DBRadioGroup_ParaGen"));
    auto *callBack = Named(TelephoneEdit(gener, QStringLiteral("REAPPEL"), page), QStringLiteral("DBEdit_ReappelGen"));
    auto *remotePrefix =
        Named(YesNoGroup(QStringLiteral(" Ajouter préfixe pour appeler  "), gener1, QStringLiteral("PRF_DIST"), page),
              QStringLiteral("DBRadioGroup_Prefixe_dist"));
    auto *remote = Group(QStringLiteral(" Accés Distant "), page,
                         {Line(page, {remoteManagement, remoteSetting}),
                          Line(page, {Caption(QStringLiteral("Numéro Réappel"), page), callBack}), remotePrefix});

    DBEdit_Prefixe = Named(new DbEdit(gener, QStringLiteral("PREFIXE"), page), QStringLiteral("DBEdit_Prefixe"));
    DBEdit_Prefixe->setInputMask(QStringLiteral("0000;."));
    // Blanks are stripped on focus out.
    DBEdit_Prefixe->installEventFilter(this);
    auto *prefixGroup = Group(QStringLiteral("Préfixe Autocom"), page, {DBEdit_Prefixe});

    QStringList keys;
    // Ten entries "Touche 0" to "Touche 9", then "Décroché" at index 10.
    for (int key = 0; key <= 9; ++key)
        keys << QStringLiteral("Touche %1").arg(key);
    keys << QStringLiteral("Décroché");
    auto *acknowledgeMode =
        Named(new DbComboBox(keys, gener, QStringLiteral("ACQUIT"), page), QStringLiteral("DBComboBox_Acquit"));
    auto *acknowledgeGroup = Group(QStringLiteral(" Mode Acquit "), page, {acknowledgeMode});

    // Older centrals ignore these settings: they show but cannot change.
    m_versionGatedControls = {acknowledgeMode, callBack, m_cyclicTest->armingList(), remotePrefix};
    // Disabled at build, so they stay off until setUp has read the version.
    for (QWidget *control : std::as_const(m_versionGatedControls))
        control->setEnabled(false);

    auto *grid = new QGridLayout(page);
    grid->addWidget(answer, 0, 0);
    grid->addWidget(m_cyclicTest, 0, 1);
    grid->addWidget(Line(page, {delay, prefixGroup, acknowledgeGroup}, Qt::Vertical), 0, 2);
    grid->addWidget(events, 1, 0);
    grid->addWidget(arming, 1, 1);
    grid->addWidget(remote, 1, 2);
    return page;
}

void TForm_Trans::setUp()
{
    dbase::Query &site = m_bd.Query_site;
    // The guard closes the site query even when reading it throws, before the tables are opened.
    OpenSiteRow(site);
    {
        const auto closeRow = qScopeGuard([&] { site.close(); });
        // The input modules select the rows of the input-code query below.
        m_inputModules = BuildSelectionLists(RowReader(site)).inputModules;
        m_siteVersion = RowReader(site)(QStringLiteral("VERSION"));
    }
    const bool remoteSettings = HasRemoteSettings(m_siteVersion);
    for (QWidget *control : std::as_const(m_versionGatedControls))
        control->setEnabled(remoteSettings);

    // The query's SQL depends on the modules just read, so it is set before opening.
    dbase::Query &codEnt = m_bd.Table_CodEnt;
    codEnt.setDatabaseName(SiteDir);
    codEnt.setSql(CodEntSelection(m_inputModules));
    codEnt.open();

    // The three tables are opened and put in edit state at once.
    for (dbase::Table *table : {&m_bd.Table_Dest, &m_bd.Table_Gener, &m_bd.Table_Gener1}) {
        table->setDatabaseName(SiteDir);
        table->open();
        table->edit();
    }
    // The spin box has no field link, so its value is copied here.
    SpinEdit_retard->setText(m_bd.Table_Gener.fieldByName(QStringLiteral("RET_RTC")).asString());
    // Only given its directory here.
    m_bd.Table_CodCent.setDatabaseName(SiteDir);
    // The code grid needs the version before the first refresh.
    m_codes->setSiteVersion(m_siteVersion);
    m_cyclicTest->applyPeriodChoice();

    // setCurrentIndex emits nothing when the index is already 0, so the refresh is called
    // explicitly.
    TabSet_Dest->setCurrentIndex(0);
    RefreshDestinationPage();

    if (!IsLargeModel(ModelCode)) {
        // Sectors 5 to 8 of each group of eight.
        for (int i = 0; i < m_sectorLists.size(); ++i) {
            // E.g. i = 12 gives 12 % 8 = 4: sector 5 of the event group, disabled.
            if (i % 8 >= 4)
                m_sectorLists.at(i)->setEnabled(false);
        }
    }
}

int TForm_Trans::currentDestination() const
{
    // Tab index 0 to 3 gives destination 1 to 4.
    return TabSet_Dest->currentIndex() + 1;
}

void TForm_Trans::GotoDestinationRow()
{
    dbase::Table &dest = m_bd.Table_Dest;
    // CopyDestination closes the table before calling this.
    if (!dest.isActive())
        dest.open();
    // Walks from the first row, one next per lower destination: destination 3 is first plus two
    // nexts, so the rows must be in destination order.
    dest.first();
    for (int d = 1; d < currentDestination(); ++d)
        dest.next();
}

void TForm_Trans::RefreshDestinationPage()
{
    // The three other destinations, in increasing order, name the acknowledge boxes.
    const QList<int> others = OtherDestinations(currentDestination());
    for (int i = 0; i < 3; ++i)
        DBCheckBox_AcqTel[i]->setText(QStringLiteral("Tel %1").arg(others.at(i)));

    // The box text decides the layout, while SavedProtocol below comes from the stored field.
    const bool voice = DBComboBox_Protocole1->currentText() == Voice;
    Label_CodClient1->setText(voice ? QStringLiteral("Message Accueil") : QStringLiteral("Code client"));
    DBRadioGroup_FinEv1->setTitle(voice ? QStringLiteral(" Accès utilisateur ") : QStringLiteral(" Fin événement "));
    DBComboBox_Synthese->setVisible(voice);
    DBEdit_CodClient1->setVisible(!voice);

    SavedProtocol = m_bd.Table_Dest.fieldByName(QStringLiteral("PROTOCOLE")).asString();
    Label_Telephone1->setText(isIpDestination() ? QStringLiteral("Dest. IP") : QStringLiteral("Téléphone"));
    // The code grid last: its table may fail to open, and the destination's
    // own page is shown whole then. The stored protocol: the box shows none
    // for one it does not list.
    m_codes->RefreshCodeGrid(currentDestination(), SavedProtocol);
}

void TForm_Trans::removeDestinationBlanks()
{
    // In voice mode NU_CLIENT holds the greeting choice, so it is left as is.
    if (DBComboBox_Protocole1->currentText() != Voice)
        RemoveBlanks(DBEdit_CodClient1);
    RemoveBlanks(DBEdit_Telephone1);
}

void TForm_Trans::TabSet_DestClick()
{
    // Blanks go first, so the row left is saved without them.
    removeDestinationBlanks();
    try {
        GotoDestinationRow();
    } catch (...) {
        // The destination left could not be saved: it stays shown with its
        // own tab, so that no edit goes to another destination than the tab
        // says.
        if (m_bd.Table_Dest.isActive()) {
            const QSignalBlocker blocker(TabSet_Dest);
            // recNo counts from 1, the tab index from 0; the blocker keeps this from re-entering
            // TabSet_DestClick.
            TabSet_Dest->setCurrentIndex(m_bd.Table_Dest.recNo() - 1);
        }
        // The failure still propagates after the tab is put back.
        throw;
    }
    RefreshDestinationPage();
}

void TForm_Trans::DBComboBox_Protocole1Click()
{
    // Choosing the stored protocol again asks nothing.
    if (DBComboBox_Protocole1->currentText() == SavedProtocol)
        return;
    // The codes of another protocol never stay: a reset that fails keeps
    // the protocol they belong to.
    if (!ConfirmBox(QStringLiteral("Confirmer le changement.")) || !ResetDestination()) {
        // The stored protocol goes back into the row, so the field matches the codes left in the
        // files.
        WriteField(m_bd.Table_Dest, QStringLiteral("PROTOCOLE"), SavedProtocol);
        return;
    }
    // The refresh takes the new protocol as SavedProtocol.
    RefreshDestinationPage();
}

void TForm_Trans::BitBtn_RazUsine1Click()
{
    // The page is refreshed only when the reset succeeded.
    if (ConfirmBox(QStringLiteral("Confirmer RAZ codes usine")) && ResetDestination())
        RefreshDestinationPage();
}

bool TForm_Trans::ResetDestination()
{
    // Defaults for the protocol shown in the box, which during a protocol change is the new one.
    const DestinationSettings settings = FactoryDestinationSettings(DBComboBox_Protocole1->currentText());
    try {
        // Only a UserError is reported here; other exceptions propagate.
        ResetDestinationTables(SiteDir, currentDestination(), settings);
    } catch (const UserError &error) {
        ErrorBox(QStringLiteral("RAZ usine impossible, rien n'a été modifié : %1").arg(error.message()));
        return false;
    }
    // The row's pending changes (a new protocol) stay pending, with the
    // defaults the file now holds.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        WriteField(m_bd.Table_Dest, it.key(), it.value());
    // The input codes are read again from the file just reset.
    reopenInputCodes();
    return true;
}

void TForm_Trans::BitBtn_RecopieClick()
{
    // The chooser is offered the three other destinations; 0 means none was chosen.
    TForm_RecopieChoixDest chooser(this, OtherDestinations(currentDestination()));
    chooser.exec();
    if (chooser.chosenDestination() != 0)
        CopyDestination(chooser.chosenDestination());
}

void TForm_Trans::CopyDestination(int target)
{
    // Blanks go first, so the copied values hold none.
    removeDestinationBlanks();
    dbase::Table &dest = m_bd.Table_Dest;
    DestinationSettings settings;
    // Values are read from the row as shown, before it is posted.
    for (const QString &column : CopiedDestinationColumns())
        settings.insert(column, dest.fieldByName(column).asString());
    // The source row as shown is saved first, as a switch of destination does.
    if (dest.state() != dbase::Dataset::State::Browse)
        dest.post();
    try {
        CopyDestinationTables(SiteDir, currentDestination(), target, settings);
    } catch (const UserError &error) {
        ErrorBox(QStringLiteral("Recopie impossible, rien n'a été modifié : %1").arg(error.message()));
        // The open row stays at the source destination.
        return;
    }
    // Both tables are read again from the files just written. One whose file
    // is missing at this moment stays closed and opens at the next switch of
    // destination or refresh of the code grid, once the file is back.
    dest.close();
    m_bd.Table_CodEnt.close();
    // Reopens DEST and goes back to the current tab's row, the source; the tab itself never
    // changes.
    GotoDestinationRow();
    m_bd.Table_CodEnt.open();
    RefreshDestinationPage();
}

void TForm_Trans::reopenInputCodes()
{
    m_bd.Table_CodEnt.close();
    m_bd.Table_CodEnt.open();
}

bool TForm_Trans::isIpDestination() const
{
    // Reads the box, not the stored field.
    return IpNetworks.contains(DBComboBox_Reseau1->currentText());
}

void TForm_Trans::DBComboBox_Reseau1Change()
{
    if (isIpDestination()) {
        Label_Telephone1->setText(QStringLiteral("Dest. IP"));
        // E.g. "0123456789" is cleared when switching to LAN/WAN, while "2" stays; a phone network
        // keeps any number unchanged.
        if (!IpDestinations.contains(DBEdit_Telephone1->text().remove(u' ')))
            WriteField(m_bd.Table_Dest, QStringLiteral("TELEPHONE"), QString());
    } else {
        Label_Telephone1->setText(QStringLiteral("Téléphone"));
    }
}

void TForm_Trans::DBEdit_SonnerieChange()
{
    const QString typed = DBEdit_Sonnerie->text();
    // setText clears the modified flag, so it is set again to keep done checking the count.
    const QString kept = RingCountAsTyped(typed);
    if (kept != typed) {
        DBEdit_Sonnerie->setText(kept);
        DBEdit_Sonnerie->setModified(true);
    }
}

// An IP destination's number is one character, "1" or "2": every key
// typed replaces it, and other characters are dropped without a beep.
// Moving between fields (Tab) leaves it as it is.
bool TForm_Trans::eventFilter(QObject *watched, QEvent *event)
{
    // A printable key or backspace first empties the field; "0" and anything above "2" is then
    // swallowed, so "7" leaves it empty and "1" becomes its only character.
    if (watched == DBEdit_Telephone1 && event->type() == QEvent::KeyPress && isIpDestination()) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        const QChar c = text.isEmpty() ? QChar() : text.at(0);
        if (c.isPrint() || c == u'\b') {
            DBEdit_Telephone1->clear();
            if (c == u'0' || c > u'2')
                return true;
        }
    }
    // Blanks leave the number, the prefix and, outside voice mode, the client code when focus
    // goes.
    if (event->type() == QEvent::FocusOut) {
        if (watched == DBEdit_Telephone1 || watched == DBEdit_Prefixe ||
            (watched == DBEdit_CodClient1 && DBComboBox_Protocole1->currentText() != Voice))
            RemoveBlanks(static_cast<DbEdit *>(watched));
    }
    // Every event still reaches the base filter.
    return EditorForm::eventFilter(watched, event);
}

void TForm_Trans::done(int result)
{
    // Only a count the user typed is checked: one stored as read from a
    // central stays as it is.
    if (DBEdit_Sonnerie->isModified()) {
        const QString rings = DBEdit_Sonnerie->text();
        const std::optional<QString> padded = TwoDigitCount(rings);
        if (!padded) {
            // The message points at the field and the form stays open.
            ErrorBox(NotAWholeNumberMessage(rings.trimmed()), DBEdit_Sonnerie);
            return;
        }
        if (*padded != rings) {
            DBEdit_Sonnerie->setText(*padded);
            // setText cleared the modified flag; setting it again keeps the padded count marked as
            // typed.
            DBEdit_Sonnerie->setModified(true);
        }
    }
    const CyclicTestFault fault = m_cyclicTest->check();
    if (fault != CyclicTestFault::None) {
        // The general page is shown so the fault can be seen; the form stays open.
        TabbedNotebook_Trans->setCurrentIndex(GeneralPage);
        m_cyclicTest->reportFault(fault);
        return;
    }
    EditorForm::done(result);
}

void TForm_Trans::storeOnClose()
{
    // Nothing is written when GENER is closed.
    if (m_bd.Table_Gener.isActive())
        WriteField(m_bd.Table_Gener, QStringLiteral("RET_RTC"), SpinEdit_retard->committedText());
}
