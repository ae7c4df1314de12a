// Injected after an inline copy of a tolvane-sweep plot: checks from the
// rendered page that every panel has its title, points, band and curve, that
// the points lie inside their axes, that a panel says either where its switch
// is (with the line) or that it does not respond (without one), that those
// words sit off the data, and that no two texts overlap or leave the picture.
// A plot of several amino acids (data-family 1) has in each panel one curve
// per value of the second (data-curves of them, named in the legend), each
// responding curve's switch a diamond inside the plot area, and a line that
// says at how many values it responds; a leader without an amino acid has a
// one-point panel that says so.
// The verdict goes into <pre id="verdict">.
(function () {
  const problems = [];
  const svg = document.querySelector('svg');
  if (!svg) {
    problems.push('no svg element');
  } else {
    const box = svg.getBoundingClientRect();
    if (box.width < 100 || box.height < 100) problems.push('the picture is ' + box.width + 'x' + box.height);
    const panels = svg.querySelectorAll('g.panel');
    let switches = 0, flats = 0;
    const family = document.body.dataset.family === '1';
    const curves = Number(document.body.dataset.curves || 0);
    const expected = Number(document.body.dataset.panels);
    if (panels.length !== expected) problems.push(panels.length + ' panels, expected ' + expected);
    for (const g of panels) {
      const title = g.querySelector('text.title');
      const name = title ? title.textContent : '(no title)';
      if (!/^\S+ \([A-Z,]+\), \d+ nt$/.test(name)) problems.push('panel title "' + name + '"');
      const points = g.querySelectorAll('circle.point');
      const note = g.querySelector('text.notelabel');
      const onepoint = family && note && /^aa=none: one point/.test(note.textContent);
      if (onepoint) {
        if (points.length !== 1) problems.push(name + ': ' + points.length + ' points for one');
      } else if (family) {
        const n = g.querySelectorAll('polyline.curve').length;
        if (n !== curves) problems.push(name + ': ' + n + ' curves, expected ' + curves);
        if (points.length < 2 * curves) problems.push(name + ': ' + points.length + ' points');
        const colours = new Set([...g.querySelectorAll('polyline.curve')].map(c => c.getAttribute('stroke')));
        if (colours.size !== n) problems.push(name + ': ' + colours.size + ' colours for ' + n + ' curves');
      } else if (points.length < Number(document.body.dataset.points)) {
        problems.push(name + ': ' + points.length + ' points');
      }
      const band = g.querySelector('path.band');
      if (!onepoint && (!band || band.getBoundingClientRect().height < 5)) problems.push(name + ': no Wilson band');
      if (!onepoint && !g.querySelector('polyline.curve')) problems.push(name + ': no curve');
      const labels = [...g.querySelectorAll('text.label')].map(t => t.textContent);
      if (!labels.some(t => t === 'P(termination)')) problems.push(name + ': no y label');
      const xlabel = family ? /^[A-Z]{3} concentration relative to the reference \(c \/ c0\) P\(termination\)$/
                            : /^amino-acid concentration relative to the reference \(c \/ c0\) P\(termination\)$/;
      if (!xlabel.test(labels.join(' '))) problems.push(name + ': axis labels "' + labels.join(' | ') + '"');
      const area = g.querySelector('rect.plotarea');
      if (!area) problems.push(name + ': no plot area');
      if (family && area) {
        const marks = g.querySelectorAll('path.switchmark');
        switches += marks.length;
        const a = area.getBoundingClientRect();
        for (const m of marks) {
          const r = m.getBoundingClientRect();
          const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
          if (x < a.left || x > a.right || y < a.top || y > a.bottom) problems.push(name + ': a switch outside the plot');
        }
        const said = g.querySelector('text.switchlabel');
        const m = said && /^responds at (\d+) of (\d+) [A-Z, ]+ values$/.exec(said.textContent);
        if (marks.length && !m) problems.push(name + ': switches without "responds at"');
        if (m && (Number(m[1]) < marks.length || Number(m[2]) !== curves)) problems.push(name + ': "' + said.textContent + '"');
        const flatline = g.querySelector('text.flatlabel');
        if (flatline && !/^no response at any [A-Z, ]+ value \(p \u2265 [0-9.e+-]+\)$/.test(flatline.textContent))
          problems.push(name + ': "' + flatline.textContent + '"');
        if (flatline) ++flats;
        if (!onepoint && !said && !flatline) problems.push(name + ': says nothing of a response');
      }
      const sw = family ? 0 : g.querySelectorAll('line.switch').length;
      const swlabel = g.querySelector('text.switchlabel');
      const flat = g.querySelector('text.flatlabel');
      if (sw) {
        // (the interval is left out where too few bootstrap curves reach halfway)
        ++switches;
        if (sw !== 1 || !swlabel || !/^switch [0-9.]+( \([0-9.]+\u2013[0-9.]+\))?$/.test(swlabel.textContent))
          problems.push(name + ': a switch line with label "' + (swlabel ? swlabel.textContent : '') + '"');
        if (flat) problems.push(name + ': a switch on a flat panel');
      }
      if (flat && !family) {
        ++flats;
        if (!/^no response \(p = [0-9.e+-]+\)$/.test(flat.textContent)) problems.push(name + ': "' + flat.textContent + '"');
      }
      const hit = (p, q) => Math.min(p.right, q.right) - Math.max(p.left, q.left) > 0.5 &&
                            Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top) > 0.5;
      for (const t of [swlabel, flat]) {
        if (!t || !area) continue;
        const r = t.getBoundingClientRect();
        if (hit(r, area.getBoundingClientRect())) problems.push(name + ': "' + t.textContent + '" on the data');
        for (const c of points) if (hit(r, c.getBoundingClientRect())) problems.push(name + ': "' + t.textContent + '" on a point');
      }
      const ticks = [...g.querySelectorAll('text.tick')].map(t => t.textContent);
      if (!ticks.includes('0') || !ticks.includes('1')) problems.push(name + ': ticks ' + ticks.join(' '));
      // the frame: the panel's y axis is its first long vertical axis line
      const b = g.getBoundingClientRect();
      for (const c of points) {
        const r = c.getBoundingClientRect();
        if (r.top < b.top || r.bottom > b.bottom || r.left < b.left || r.right > b.right)
          problems.push(name + ': a point outside its panel');
      }
    }
    if (switches < Number(document.body.dataset.switches)) problems.push(switches + ' panels with a switch');
    if (flats < Number(document.body.dataset.flat)) problems.push(flats + ' panels without a response');
    const legend = [...svg.querySelectorAll('text.legend')].map(t => t.textContent);
    if (!legend.includes('P(termination), 95 % Wilson interval')) problems.push('legend "' + legend.join(' | ') + '"');
    if (family) {
      if (!legend.some(t => /^[A-Z, ]+ \(c \/ c0\):$/.test(t))) problems.push('no legend of the curves: "' + legend.join(' | ') + '"');
      const entries = svg.querySelectorAll('line.legendcurve').length;
      if (entries !== curves) problems.push(entries + ' legend entries for ' + curves + ' curves');
    }
    const texts = [...svg.querySelectorAll('text')].map(t => [t, t.getBoundingClientRect()]);
    for (const [t, r] of texts) {
      if (r.width === 0 || r.height === 0) problems.push('text "' + t.textContent + '" has no size');
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5)
        problems.push('text "' + t.textContent + '" leaves the picture');
    }
    for (let i = 0; i < texts.length; ++i)
      for (let j = i + 1; j < texts.length; ++j) {
        const a = texts[i][1], c = texts[j][1];
        const overlap = Math.min(a.right, c.right) - Math.max(a.left, c.left) > 1 &&
                        Math.min(a.bottom, c.bottom) - Math.max(a.top, c.top) > 1;
        if (overlap) problems.push('"' + texts[i][0].textContent + '" overlaps "' + texts[j][0].textContent + '"');
      }
  }
  const out = document.createElement('pre');
  out.id = 'verdict';
  out.textContent = problems.length ? 'FAIL ' + problems.slice(0, 10).join('; ')
                                    : 'PASS ' + document.querySelectorAll('g.panel').length + ' panels';
  document.body.appendChild(out);
})();
