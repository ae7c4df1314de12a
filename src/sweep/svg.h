// The plot: one panel per leader, termination probability against the
// concentration on a log axis, as one self-contained SVG document.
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

// Throws the SweepError that plotsvg would for `panels` leaders.
void checkplotsize(size_t panels, const std::string& model, const PlotOptions& options);

// byleader: each leader's rows in grid order (every leader the same grid);
// analyses: analyse(byleader, options.alpha), given when already made. A
// size too small for the panels throws SweepError (Problem::usage).
std::string plotsvg(const std::vector<std::vector<Row>>& byleader, const PlotOptions& options = {});
std::string plotsvg(const std::vector<std::vector<Row>>& byleader,
                    const std::vector<Analysis>& analyses, const PlotOptions& options);

}  // namespace tolvane::sweep
