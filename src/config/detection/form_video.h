#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

namespace ui {
class DbGrid;
}

// The video zone, 0 to 32, of every input of the central board and of the
// extension modules present, typed or picked in the grid's last column.
class TForm_Video : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_Video(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    ui::DbGrid *grid() const { return m_grid; }

    // A zone text the central accepts: a number from 0 to 32, with or without
    // a leading zero.
    static bool IsVideoZone(const QString &text);

protected:
    void setUp() override;

private:
    // Stores a committed cell; a zone out of range is stored as "0" and
    // reported.
    void storeZone(int recNo, const QString &text);

    TSite_Bd &m_bd;
    ui::DbGrid *m_grid;
};

extern TForm_Video *Form_Video;
