#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

namespace ui {

// Two lists side by side and the four buttons that move names between
// them: the names on offer (SrcList) and the chosen ones (DstList). Moving
// the selection takes the selected names from the last up, so several of
// them arrive in reverse order; a button is enabled only while its list has
// names.
class ListChooser : public QWidget {
    Q_OBJECT
public:
    ListChooser(const QString &offeredCaption, const QString &chosenCaption, QWidget *parent);

    QLabel *SrcLabel;
    QListWidget *SrcList;
    QLabel *DstLabel;
    QListWidget *DstList;
    QToolButton *IncludeBtn;
    QToolButton *IncAllBtn;
    QToolButton *ExcludeBtn;
    QToolButton *ExAllBtn;

    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();

    QStringList offered() const;
    QStringList chosen() const;
    // Disabled while the form works on the chosen names; enabled again,
    // each button follows its list.
    void setMovesEnabled(bool enabled);
    void SetButtons();

    // The row of the first selected name; -1 when none is selected.
    static int GetFirstSelection(const QListWidget *list);

signals:
    // Names moved from one list to the other.
    void listsChanged();

private:
    static void MoveSelected(QListWidget *from, QListWidget *to);
    static void MoveAll(QListWidget *from, QListWidget *to);
    void SetItem(QListWidget *list, int index);

    bool m_movesEnabled = true;
};

} // namespace ui
