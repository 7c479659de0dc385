/*
 * Builds a grid of fifteen radio groups, one per module address 01 to 15, each holding a "4" and
 * an "8" button, and ties them to a row that is bound later. A click writes "4" or "8" straight
 * into the bound row's relay field for that address, and refresh reads those fields back into the
 * buttons. Until bind is called m_row is null, so clicks change only the buttons. The three arrays
 * are indexed by address, so their slot 0 is never filled and setGroupsEnabled never reads
 * enabled[0].
 */
#include "app/form_ext_sorties.h"

#include "site/site_equipment.h"
#include "site/site_store.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm_ext_sorties::TForm_ext_sorties(QWidget *owner)
    : ui::ModalForm(owner)
{
    setObjectName(QStringLiteral("Form_ext_sorties"));
    setWindowTitle(QStringLiteral("Extensions Sorties"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *grid = new QGridLayout;
    // Addresses run from 1 to 15 and are used directly as array indexes, which leaves index 0 of
    // each array null.
    for (int address = 1; address <= 15; ++address) {
        // The address is padded to two digits: address 7 gives " Adresse 07" and the object name
        // "DBRadioGroup_RL07".
        auto *group = new QGroupBox(QStringLiteral(" Adresse %1").arg(address, 2, 10, QLatin1Char('0')), this);
        group->setObjectName(QStringLiteral("DBRadioGroup_RL%1").arg(address, 2, 10, QLatin1Char('0')));
        auto *four = new QRadioButton(QStringLiteral("4 "), group);
        auto *eight = new QRadioButton(QStringLiteral("8"), group);
        auto *row = new QHBoxLayout(group);
        row->addWidget(four);
        row->addWidget(eight);
        // The address is captured by value, so each pair of buttons writes its own relay field.
        // With no bound row a click only changes the buttons.
        const auto choose = [this, address](const char *outputs) {
            if (m_row)
                m_row->setValue(RelayField(address), QString::fromLatin1(outputs));
        };
        // clicked is emitted only on user action, not by setChecked, so refresh can set the
        // buttons without writing back into the row.
        connect(four, &QRadioButton::clicked, this, [choose] { choose("4"); });
        connect(eight, &QRadioButton::clicked, this, [choose] { choose("8"); });
        DBRadioGroup_RL[address] = group;
        m_four[address] = four;
        m_eight[address] = eight;
        // Three groups per grid row: address 1 goes to row 0 column 0, address 4 to row 1 column
        // 0, and address 15 to row 4 column 2.
        grid->addWidget(group, (address - 1) / 3, (address - 1) % 3);
    }

    OKBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Fermer only rejects. Each choice was already written into the bound row when it was clicked,
    // so whether it is kept is up to the form that owns the row.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OKBtn, 0, Qt::AlignRight);
}

void TForm_ext_sorties::bind(SiteRecord *row)
{
    // The row is not owned. bind(nullptr) makes the following refresh clear every button.
    m_row = row;
    refresh();
}

void TForm_ext_sorties::refresh()
{
    for (int address = 1; address <= 15; ++address) {
        // With no bound row the value is empty, which matches neither choice.
        const QString outputs = m_row ? m_row->value(RelayField(address)) : QString();
        // A value that is neither choice leaves both buttons clear.
        m_four[address]->setAutoExclusive(false);
        m_eight[address]->setAutoExclusive(false);
        m_four[address]->setChecked(outputs == QLatin1String("4"));
        m_eight[address]->setChecked(outputs == QLatin1String("8"));
        m_four[address]->setAutoExclusive(true);
        m_eight[address]->setAutoExclusive(true);
    }
}

void TForm_ext_sorties::setGroupsEnabled(const std::array<bool, 16> &enabled)
{
    // A disabled group keeps its checked button. enabled[0] is not read.
    for (int address = 1; address <= 15; ++address)
        DBRadioGroup_RL[address]->setEnabled(enabled[address]);
}
