/*
 * Builds table values from texts, tenths and data store cells, and reads them back as a text, a
 * number, a running mean's input or a chart y. A number is kept as its tenths only when its text
 * is written exactly that way and a cell code can hold them; anything else keeps its text. Store
 * cells pass the over-range limits before they become a value, and a difference takes the tenths
 * path only when both cells allow it.
 */
#include "views/rules/TableValue.h"

#include "platform/FlexGrid.h"
#include "views/rules/modGraph.h"

TableValue TableValue::FromText(const QString &text)
{
    TableValue v;
    if (text.isEmpty())
        return v;
    // Both tests must pass. A tenths text beyond what a cell code holds stays Other, so Text()
    // gives it back as it came.
    if (TenthsOfText(text, v.m_tenths) && ValueCodes::HoldsTenths(v.m_tenths)) {
        v.m_kind = Number;
    } else {
        v.m_kind = Other;
        v.m_text = text;
    }
    return v;
}

TableValue TableValue::FromTenths(qint64 tenths)
{
    // Too many tenths for a cell code: they become their written text, which FromText then keeps
    // as Other.
    if (!ValueCodes::HoldsTenths(tenths))
        return FromText(TenthsText(tenths));
    TableValue v;
    v.m_kind = Number;
    v.m_tenths = tenths;
    return v;
}

TableValue TableValue::FromStoreCell(QByteArrayView cell)
{
    if (cell.isEmpty())
        return TableValue();
    qint64 tenths = 0;
    // Otherwise DiffTemp decides the shown text: the cell itself, or the over-range mark of a
    // number at or beyond a limit.
    if (TenthsInsideLimits(cell, tenths))
        return FromTenths(tenths);
    return FromText(DiffTemp(FlexGrid::TextOf(cell), QString()));
}

TableValue TableValue::FromStoreText(QByteArrayView cell)
{
    qint64 tenths = 0;
    if (TenthsOfText(cell, tenths))
        return FromTenths(tenths);
    return FromText(FlexGrid::TextOf(cell));
}

TableValue TableValue::FromStoreDifference(QByteArrayView a, QByteArrayView b)
{
    // Two numbers, the first inside the limits, as nearly every row holds: their shown
    // difference, with no text read twice.
    const TableValue first = FromStoreCell(a);
    qint64 second = 0;
    qint64 difference = 0;
    // A first cell that became a mark or text, a second cell that is not a tenths text, or a
    // failed DifferenceTenths all fall back to the full text rule.
    if (first.m_kind == Number && TenthsOfText(b, second) &&
        DifferenceTenths(first.m_tenths, second, difference))
        return FromTenths(difference);
    return FromText(DifferenceText(FlexGrid::TextOf(a), FlexGrid::TextOf(b)));
}

TableValue TableValue::FromMean(const RunningMean &mean)
{
    qint64 tenths = 0;
    if (mean.MeanTenths(tenths))
        return FromTenths(tenths);
    return FromText(mean.Text());
}

void TableValue::AddTo(RunningMean &mean) const
{
    switch (m_kind) {
    case Number:
        mean.AddTenths(m_tenths);
        break;
    case Other:
        mean.Add(m_text);
        break;
    // An empty value neither counts nor adds, so it does not move the average.
    case NoValue:
        break;
    }
}

QString TableValue::Text() const
{
    switch (m_kind) {
    case Number:
        return TenthsText(m_tenths);
    case Other:
        return m_text;
    case NoValue:
        break;
    }
    return QString();
}

NumberReading TableValue::Read() const
{
    switch (m_kind) {
    case Number:
        // As reading their text gives it: the tenths are below 2^53, so one rounding.
        return {true, double(m_tenths) / 10.0};
    case Other:
        return ReadNumberText(m_text);
    case NoValue:
        break;
    }
    return NumberReading();
}

bool TableValue::ChartY(double &y, bool *labelled) const
{
    const NumberReading r = Read();
    if (labelled)
        *labelled = r.Numeric;
    if (r.Numeric) {
        y = r.Value;
        return true;
    }
    // A range mark sits on its limit; "OPEN" and other texts have no point.
    return m_kind == Other && MarkPlotValue(QStringView(m_text), y);
}
