#include "views/nonlinear/AnalysisTables.h"

#include <cmath>
#include <initializer_list>

#include "platform/StringTable.h"
#include "views/common/SpreadsheetNumber.h"

namespace {

constexpr int kHeaderMaxLyap = 64225, kTextIteration = 64226, kHeaderCorrDim = 64227, kHeaderPlateau = 64228,
              kTextKaplanYorke = 64223;

QString Line(std::initializer_list<QString> cells) {
    QString text;
    for (const QString& cell : cells) {
        if (!text.isEmpty()) text += u'\t';
        text += cell;
    }
    return text + QLatin1String("\r\n");
}

}  // namespace

QString MaxLyapTable(const MaxLyapResult& r) {
    QString text = Str(kHeaderMaxLyap);
    // S has no value where no reference point had neighbours: its cell stays empty.
    for (unsigned e = 0; e < r.epsDone; ++e)
        for (unsigned d = r.mindim - 2; d <= r.maxdim - 2; ++d)
            for (unsigned i = 0; i <= r.maxiter; ++i)
                text += Line({SpreadsheetNumber(r.radii[e]), QString::number(d + 2), QString::number(i),
                              r.HasValue(e, d, i) ? SpreadsheetNumber(r.Value(e, d, i)) : QString(),
                              QString::number(r.Count(e, d, i))});
    return text;
}

QString LyapSpectrumTable(const LyapSpectrumResult& r) {
    QString text = Str(kTextIteration);
    for (unsigned i = 0; i < r.dimension; ++i) text += QStringLiteral("\tLambda%1").arg(i + 1);
    text += QLatin1String("\r\n");
    for (std::size_t row = 0; row < r.RowCount(); ++row) {
        text += QString::number(row + 1);
        for (unsigned i = 0; i < r.dimension; ++i) text += u'\t' + SpreadsheetNumber(r.Exponent(row, i));
        text += QLatin1String("\r\n");
    }
    text += Line({Str(kTextKaplanYorke), SpreadsheetNumber(r.kaplanYorke)});
    return text;
}

QString CorrDimTable(const CorrDimResult& r, const std::vector<double>* plateaus) {
    QString text = Str(kHeaderCorrDim);
    // Empty cells where nothing was counted: no sum without pairs, no slope where a sum is 0.
    for (std::size_t d = 0; d < r.curves.size(); ++d)
        for (const CorrDimPoint& p : r.curves[d])
            text += Line({QString::number(d + 1), SpreadsheetNumber(p.radius),
                          p.hasSlope ? SpreadsheetNumber(p.slope) : QString(),
                          p.hasSum ? SpreadsheetNumber(p.sum) : QString()});
    if (plateaus) {
        text += Str(kHeaderPlateau);
        for (std::size_t d = 0; d < plateaus->size(); ++d)
            text += Line({QString::number(d + 1),
                          std::isfinite((*plateaus)[d]) ? SpreadsheetNumber((*plateaus)[d]) : QString()});
    }
    return text;
}
