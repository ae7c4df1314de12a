// The plot: one panel per leader, termination probability against the
// concentration on a log axis (with several varied amino acids, the
// first's), as one self-contained SVG document.
#pragma once
#include <string>
#include <vector>

#include "sweep/sweep.h"
#include "sweep/tables.h"

namespace tolvane::sweep {

struct PlotOptions {
  std::string title;       // empty: "Termination probability against amino-acid concentration"
  double width = 0;        // of the whole picture in px; 0: as the panels need
  double height = 0;       //
  double alpha = kDefaultAlpha;  // of the response test
};

// "800x600" (or with U+00D7 for the x) into width and height; false when
// the text is not two whole numbers of pixels, 1..100000.
bool parsesize(const std::string& text, double& width, double& height);

// Throws the SweepError that plotsvg would for `panels` leaders (of one
// varied amino acid), or for the plan's sweep.
void checkplotsize(size_t panels, const std::string& model, const PlotOptions& options);
void checkplotsize(const Plan& plan, const PlotOptions& options);

// bycurve: the curves of splitcurves(), each in grid order (every leader the
// same grid); with one varied amino acid, each leader's rows. A leader's
// consecutive curves share its panel (a family of curves, one colour per
// value of the amino acids past the first, with a legend). analyses:
// analyse(bycurve, options.alpha), given when already made. A size too
// small for the panels throws SweepError (Problem::usage).
std::string plotsvg(const std::vector<std::vector<Row>>& bycurve, const PlotOptions& options = {});
std::string plotsvg(const std::vector<std::vector<Row>>& bycurve,
                    const std::vector<Analysis>& analyses, const PlotOptions& options);

}  // namespace tolvane::sweep
