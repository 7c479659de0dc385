#include "platform/ui/program_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace ui {

namespace {

// Liberation Sans and Mono have the widths of Arial and Courier New, glyph
// for glyph, so a layout drawn for one holds with the other.
const QStringList SansFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
const QStringList FixedFamilies{QStringLiteral("Terminal"), QStringLiteral("Courier New"),
                                QStringLiteral("Liberation Mono")};

// A family as the font database lists it, without the foundry it adds in
// brackets when two foundries give the same name.
QString BareFamily(const QString &listed)
{
    const qsizetype foundry = listed.indexOf(QLatin1String(" ["));
    return foundry < 0 ? listed : listed.left(foundry);
}

QFont Face(const QString &family, double points, QFont::StyleHint hint, QFont::Weight weight)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// The font really drawn is of that family and keeps every character to one
// width.
bool DrawsFixedPitch(const QFont &font)
{
    const QFontInfo drawn(font);
    return drawn.fixedPitch() && BareFamily(drawn.family()).compare(font.family(), Qt::CaseInsensitive) == 0;
}

// The families that the machine has under these very names (not as
// substitutes), in the same order.
QStringList Installed(const QStringList &families)
{
    QStringList listed;
    for (const QString &family : QFontDatabase::families())
        listed << BareFamily(family);
    QStringList installed;
    for (const QString &family : families)
        if (listed.contains(family, Qt::CaseInsensitive))
            installed << family;
    return installed;
}

} // namespace

QFont SansFont(double points)
{
    const QStringList installed = Installed(SansFamilies);
    return Face(installed.value(0, SansFamilies.first()), points, QFont::SansSerif, QFont::Normal);
}

QFont FixedPitchFont(double points, QFont::Weight weight)
{
    QStringList candidates = Installed(FixedFamilies);
    // A machine without them still has a fixed-pitch face of some name.
    for (const QString &listed : QFontDatabase::families(QFontDatabase::Latin))
        if (QFontDatabase::isFixedPitch(listed))
            candidates << BareFamily(listed);
    for (const QString &family : candidates) {
        const QFont font = Face(family, points, QFont::TypeWriter, weight);
        if (DrawsFixedPitch(font))
            return font;
    }
    return Face(FixedFamilies.last(), points, QFont::TypeWriter, weight);
}

QFont WindowTitleFont()
{
    return Face(QStringLiteral("Sans"), 9, QFont::SansSerif, QFont::Bold);
}

} // namespace ui
