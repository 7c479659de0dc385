/*
 * Shows a fixed, read-only table. Each row is a release of this program; the first column names
 * the release, and the other columns give the firmware it serves for each group of central models.
 * The cells come from a static array of C strings, whose inner width, columnCount and the header
 * labels must all agree.
 */
#include "app/form_version.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TForm_Version *Form_Version = nullptr;

namespace {

// Must equal the number of header labels and the inner size of the array.
constexpr int columnCount = 5;

// An empty cell: that release serves no firmware of the group.
const char *const compatibility[][columnCount] = {
    {"2.00", "201/xxx", "103/xxx", "", ""},
    {"2.10", "201/xxx", "201/xxx", "", ""},
    {"2.20 - 2.22", "202/xxx", "202/xxx", "", ""},
    {"2.30", "203/xxx", "203/xxx", "", ""},
    {"2.40", "204/xxx", "204/xxx", "", ""},
    {"2.50", "205/xxx", "205/xxx", "", ""},
    {"2.51", "205/xxx", "205/xxx", "305/xxx", ""},
    {"2.60", "206/xxx", "206/xxx", "306/xxx", ""},
    {"2.61 - 2.62", "206/xxx", "206/xxx", "306/xxx", "306/xxx"},
    {"2.70 - 2.72", "206/xxx", "206/xxx", "307/xxx", "307/xxx"},
};

} // namespace

TForm_Version::TForm_Version(QWidget *owner)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral(" Compatibilités avec centrale"));
    // std::size counts the array rows, 10 here; a row added to the array adds a row to the table.
    const int rows = int(std::size(compatibility));
    ListView = new QTableWidget(rows, columnCount, this);
    ListView->setHorizontalHeaderLabels({QStringLiteral("Version"), QStringLiteral("7410-7420"), QStringLiteral("7440"),
                                         QStringLiteral("7411-7412"), QStringLiteral("7421-7441")});
    ListView->verticalHeader()->hide();
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setShowGrid(true);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columnCount; ++column)
            ListView->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(compatibility[row][column])));
    }
    // Columns are fitted to their text before the minimum size of 480 by 330 is set.
    ListView->resizeColumnsToContents();
    ListView->setMinimumSize(480, 330);

    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
