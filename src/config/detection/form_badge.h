#pragma once

#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

#include <QDate>

#include <optional>

class QComboBox;
class QLineEdit;

// The badges of the proximity readers: badge number, holder's name, family
// and expiry date of each slot.
class TForm_Badge : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_Badge(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    // The date of an expiry text "dd/mm/yy": a null date for the empty mask,
    // nothing for a text that is no date. The two-digit year keeps the
    // century of the stored date when it is that date's year; otherwise a
    // badge expires in the future, so it is 20yy ("99" is 2099).
    static std::optional<QDate> ExpiryDate(const QString &text, const QDate &stored);

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    bool zoneAccepted() override;
    void storeZone(dbase::Dataset &row) override;

private:
    TSite_Bd &m_bd;
    QLineEdit *m_badge;
    QLineEdit *m_name;
    QComboBox *m_family;
    QLineEdit *m_expiry;
    // The stored expiry: the two-digit year cannot tell the century, so a
    // year left as shown keeps the stored one.
    QDate m_loadedExpiry;
};

extern TForm_Badge *Form_Badge;
