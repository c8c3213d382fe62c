#pragma once
// The results of the analysis window's three calculations as tab-separated text for a
// spreadsheet, with "\r\n" line ends, as the command line exports them.

#include <QString>
#include <vector>

#include "analysis/LyapunovKantz.h"

// Per radius, dimension and iteration: S and the number of reference points that had neighbours.
QString MaxLyapTable(const MaxLyapResult& result);
// Per row the exponents, then the Kaplan-Yorke dimension.
QString LyapSpectrumTable(const LyapSpectrumResult& result);
// Per dimension and radius the slope and the correlation sum; then, when a fit range was chosen
// (plateaus given), each dimension's plateau.
QString CorrDimTable(const CorrDimResult& result, const std::vector<double>* plateaus);
