/*
 * Shows a fixed-size modal box with a standard icon beside five lines of fixed text (title,
 * version, dates, product reference, purpose) and one Fermer button that accepts the dialog.
 */
#include "app/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *owner)
    : ui::ModalForm(owner)
{
    setWindowTitle(QStringLiteral("A propos"));
    auto *icon = new QLabel(this);
    // Takes the current style's standard computer icon and scales it to 48 by 48 pixels.
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto *texts = new QVBoxLayout;
    for (const QString &text :
         {QStringLiteral("Paramétrage varrnelis  7410-7411-7412-7420-7421-7440-7441"), QStringLiteral("Version 2.72"),
          QStringLiteral("Date création 01/01/2004..2011"), QStringLiteral("Référence produit 4185 "),
          QStringLiteral("Paramétrage et maintenance des centrales d'alarme VARNELIS.")})
        texts->addWidget(new QLabel(text, this));
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);

    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
