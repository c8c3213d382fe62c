#pragma once
// The plateau of a correlation-dimension curve: the constant that fits the local slopes best in
// the least-squares sense, found by MINPACK's Levenberg-Marquardt minimiser (lmdif) with the
// control values of lmfit (tolerances 1e-14, step bound 100, at most 100 (n + 1) evaluations,
// start value 1.0).

#include <vector>

struct CorrDimResult;

// NaN when slopes is empty.
double FitPlateau(const std::vector<double>& slopes);

// The plateau of every dimension's curve, fitted to its local slopes at the radii from .. to
// (the bounds included; radii in the units of the result, as the diagram's axis shows them).
// NaN for a dimension with no slope in the range; empty unless 0 < from < to.
std::vector<double> CorrDimPlateaus(const CorrDimResult& result, double from, double to);
