// tolvane-view's HTML file (see page.h).
#include "view/page.h"

#include <array>
#include <map>

#include "common/format.h"
#include "common/params.h"
#include "view/frames.h"
#include "view/json.h"
#include "view/viewerassets.h"

namespace tolvane::view {

namespace {

// Works character by character, so an ampersand it has just written is never escaped again: a<b&c
// becomes a&lt;b&amp;c. With the double quote covered too, the result fits both element text and a
// double-quoted attribute.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escapes title, command and note itself but inserts body and data as they come, so a caller must
// pass finished markup and finished JSON. The data block stands before the viewer script because
// an inline script runs as soon as it is parsed, and by then the block and the body's elements
// must exist.
std::string document(const PageInfo& info, const std::string& body, const std::string& data) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"generator\" content=\"tolvane-view " + std::string(kVersion) + "\">\n";
  out += "<title>" + escaped(info.title) + "</title>\n<style>\n" + std::string(kViewerCss) +
         "</style>\n</head>\n<body>\n";
  out += "<h1>" + escaped(info.title) + "</h1>\n";
  out += "<p>The same runs as <code class=\"cmd\" id=\"command\">" + escaped(info.command) +
         "</code></p>\n";
  if (!info.note.empty()) out += "<p class=\"note\">" + escaped(info.note) + "</p>\n";
  out += body;
  out += "<script id=\"tolvane-data\" type=\"application/json\">" + data + "</script>\n";
  out += "<script>\n" + std::string(kViewerJs) + "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace

// The page body is a single empty element; the run itself travels in the JSON, where kind tells
// this page's data from that of a many-run page.
std::string onerunpage(const PageInfo& info, const Trajectory& t) {
  const std::string data = "{\"kind\":\"run\",\"run\":" + runjson(t, info.maxframes) + "}";
  return document(info, "<div id=\"run\"></div>\n", data);
}

std::string pointpage(const PageInfo& info, const Occupancy& occ, const std::vector<size_t>& lead,
                      const std::vector<Replay>& replays, const Trajectory* model) {
  // A leading helix has the colour of its rank in every replay too.
  std::map<std::array<int, 4>, int> rank;
  // Keyed by the helix's four coordinates, not by its index: each replay has a helix list of its
  // own, whose indices don't match those of occ.
  for (size_t k = 0; k < lead.size(); ++k) rank[occ.helices()[lead[k]]] = static_cast<int>(k);
  std::vector<std::string> runs;
  for (const Replay& r : replays) {
    std::vector<int> colours;
    // Helices outside lead get the numbers after the leading ones, counted afresh in each replay.
    // With 3 leading helices, a replay holding rank 1, an unranked helix, rank 0 and another
    // unranked one gets the colours 1, 3, 0, 4.
    int next = static_cast<int>(lead.size());
    for (const TrajectoryHelix& h : r.t.helices) {
      const auto at = rank.find({h.a, h.b, h.c, h.d});
      colours.push_back(at != rank.end() ? at->second : next++);
    }
    runs.push_back("{\"index\":" + std::to_string(r.index) + ",\"seed\":" + std::to_string(r.seed) +
                   ",\"run\":" + std::to_string(r.run) + ",\"command\":" + jsonstring(r.command) +
                   ",\"data\":" + runjson(r.t, info.maxframes, colours) + "}");
  }
  std::string point = "{\"occupancy\":" + occ.json(lead);
  // Without a model the fields are still written, as 0 and an empty list, so the object has the
  // same shape either way.
  point += ",\"ribolen\":" + std::to_string(model ? model->ribolen : 0);
  point += ",\"regulating\":" + jsonints(model ? model->regulating : std::vector<int>{});
  point += "}";
  const std::string data =
      "{\"kind\":\"point\",\"point\":" + point + ",\"replays\":" + jsonraw(runs) + "}";
  // The test for zero runs keeps the division defined; 3 terminated of 8 gives 0.375.
  const std::string share =
      occ.runs() > 0 ? strf("%d of %d runs terminated (%.3f)", occ.terminated(), occ.runs(),
                            static_cast<double>(occ.terminated()) / occ.runs())
                     : "no runs";
  std::string body = "<p class=\"outcome\" id=\"share\">" + share + "</p>\n";
  body += "<h2>How often each helix is present at each polymerase position</h2>\n";
  body += "<div id=\"point\"></div>\n";
  body += "<h2>The most frequent final structures</h2>\n<table class=\"finals\" id=\"finals\">\n";
  body += "<tr><th>runs</th><th>structure</th></tr>\n";
  const auto finals = occ.finals();
  // finals comes most frequent first, so the cut at ten keeps the commonest structures; the line
  // after the table gives the full number only when some were left out.
  for (size_t k = 0; k < finals.size() && k < 10; ++k)
    body += "<tr><td>" + std::to_string(finals[k].second) + "</td><td class=\"mono\">" +
            escaped(finals[k].first) + "</td></tr>\n";
  body += "</table>\n";
  if (finals.size() > 10)
    body += "<p class=\"note\">" + std::to_string(finals.size()) + " distinct final structures in all.</p>\n";
  body += "<h2>One run of the point</h2>\n<p><select id=\"replay\"></select> <code class=\"cmd\" id=\"replaycmd\"></code></p>\n";
  body += "<div id=\"run\"></div>\n";
  return document(info, body, data);
}

}  // namespace tolvane::view
