#pragma once

// What the central codes and input codes reports of the transmitter share:
// a line per event with its number and text, then for each of the four
// destinations its begin and end codes, and under them the two words a
// voice destination speaks.

#include "reports/report.h"
#include "site/site_bd.h"

#include <array>

class TransmitterCodesReport : public reports::Report {
public:
    struct Layout {
        QString title;
        reports::PageMarker marker;
        QString numberField;
        QString textCaption;
        QString textField;
    };

protected:
    TransmitterCodesReport(QWidget *owner, TSite_Bd &bd, dbase::Dataset &rows, const Layout &layout);

    TSite_Bd &m_bd;
    // 'P' for a voice destination ("PHONIQUE"), 'D' for a digital one.
    std::array<char, 4> DestinationKinds{'D', 'D', 'D', 'D'};

    // Reads the destinations' kinds from DEST.DBF (closed again): a digital
    // destination prints no words, a voice one heads its columns "Mot 1"
    // and "Mot 2".
    void ReadDestinationKinds();

    static QString CodeField(char edge, int destination); // COD_D1, COD_F4
    static QString WordField(int word, int destination);  // MOT_11, MOT_24
};
