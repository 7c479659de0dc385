#pragma once

#include "platform/ui/modal_form.h"

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;
class SiteRecord;

// "Extensions Sorties": for each I/O module address 01 to 15, its own 4
// outputs or 8 with the relay extension card. It has no row of its own: the
// site form that owns it binds it to the row it edits, so that a choice is
// stored or abandoned with that row.
class TForm_ext_sorties : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_ext_sorties(QWidget *owner);

    void bind(SiteRecord *row);
    void refresh();
    void setGroupsEnabled(const std::array<bool, 16> &enabled);

    std::array<QGroupBox *, 16> DBRadioGroup_RL{}; // 01 to 15
    QPushButton *OKBtn = nullptr;

private:
    SiteRecord *m_row = nullptr;
    std::array<QRadioButton *, 16> m_four{};
    std::array<QRadioButton *, 16> m_eight{};
};
