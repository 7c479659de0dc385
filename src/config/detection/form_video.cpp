#include "config/detection/form_video.h"

#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/whole_number.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

using namespace ui;

TForm_Video *Form_Video = nullptr;

namespace {

constexpr int LastZone = 32;
const QString ZoneColumn = QStringLiteral("ZV");
const QString NoZone = QStringLiteral("0");
const QString ZoneError = QStringLiteral("Erreur n° zone");

// The zone cell's editor: up to two digits typed, or a zone picked from the
// list "0" to "32". What is typed stays as typed: the list completes
// nothing, and the arrow keys leave the cell (storing the text) as in the
// rest of the grid instead of stepping through the list; Alt+Down opens it.
// Only a zone the user typed or picked is stored: a cell merely opened and
// left keeps its value, one read from a central outside the list included.
class ZoneEditor : public QComboBox {
public:
    explicit ZoneEditor(QWidget *parent)
        : QComboBox(parent)
    {
        setEditable(true);
        for (int zone = 0; zone <= LastZone; ++zone)
            addItem(QString::number(zone));
        setCompleter(nullptr);
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), this));
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_entered = true; });
        connect(this, &QComboBox::activated, this, [this] { m_entered = true; });
    }

    // Shows the cell's value, as the user has not entered one yet.
    void showStored(const QString &text)
    {
        setEditText(text);
        m_entered = false;
    }

    bool entered() const { return m_entered; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
                          event->key() == Qt::Key_PageDown;
        if (step && !(event->modifiers() & Qt::AltModifier)) {
            event->ignore(); // the grid moves, and commits the cell
            return;
        }
        QComboBox::keyPressEvent(event);
    }

private:
    bool m_entered = false;
};

class ZoneDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return new ZoneEditor(parent);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *list = static_cast<ZoneEditor *>(editor);
        list->showStored(index.data(Qt::EditRole).toString());
        // A key typed on the cell replaces its value.
        list->lineEdit()->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *list = static_cast<ZoneEditor *>(editor);
        if (list->entered())
            model->setData(index, list->lineEdit()->text(), Qt::EditRole);
    }
};

} // namespace

bool TForm_Video::IsVideoZone(const QString &text)
{
    const std::optional<int> zone = ParseWholeNumber(text);
    return zone && *zone >= 0 && *zone <= LastZone && !text.contains(QLatin1Char('-')) &&
           !text.contains(QLatin1Char('+'));
}

TForm_Video::TForm_Video(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Zones vidéo."), CloseKind::Abort)
    , m_bd(bd)
    , m_grid(Named(new DbGrid(&bd.Table_entree, this), QStringLiteral("DBGrid_Zvideo")))
{
    addDataset(&bd.Table_entree);
    DatasetGridModel *model = m_grid->gridModel();
    model->setColumns({"ENT", "FONCTION", "DESCRIPTIF", "SP", "ZS", "ZV"});
    model->setTitle(QStringLiteral("FONCTION"), QStringLiteral("Fonction"));
    model->setTitle(QStringLiteral("DESCRIPTIF"), QStringLiteral("Descriptif"));
    model->setTitle(QStringLiteral("SP"), QStringLiteral("Sect"));
    model->setTitle(QStringLiteral("ZS"), QStringLiteral("Z.S"));
    model->setTitle(ZoneColumn, QStringLiteral("Zone vidéo"));
    for (const char *number : {"SP", "ZS", "ZV"})
        model->setRightAligned(QLatin1String(number));
    model->setEditable(ZoneColumn);
    connect(model, &DatasetGridModel::cellEdited, this,
            [this](int recNo, const QString &, const QString &text) { storeZone(recNo, text); });
    body()->addWidget(m_grid);
}

void TForm_Video::setUp()
{
    const SelectionLists lists = ReadOpenSiteSelection(m_bd);
    dbase::Query &inputs = m_bd.Table_entree;
    inputs.setDatabaseName(SiteDir);
    inputs.setSql(EntreeSelection(lists.inputModules));
    inputs.open();
    m_grid->setItemDelegateForColumn(m_grid->gridModel()->columnOf(ZoneColumn), new ZoneDelegate(m_grid));
    m_grid->fitColumns(16);
    m_grid->setFocus();
}

void TForm_Video::storeZone(int recNo, const QString &text)
{
    const QString typed = text.trimmed();
    const bool inRange = IsVideoZone(typed);
    dbase::Query &inputs = m_bd.Table_entree;
    inputs.moveTo(recNo);
    inputs.edit();
    inputs.fieldByName(ZoneColumn).setAsString(inRange ? typed : NoZone);
    inputs.post();
    if (!inRange)
        ShowMessage(MessageKind::Error, ZoneError);
}
