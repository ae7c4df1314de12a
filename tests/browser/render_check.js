// Injected into a copy of a trajectory page: checks, from the rendered page,
// that every helix class has its own colour and that no sequence line wraps
// or breaks. The verdict goes into <pre id="verdict">, which the test reads
// back from the dumped DOM.
(function () {
  const problems = [];
  const colours = new Map();
  for (let k = 1; k <= 15; ++k) {
    const cls = String.fromCharCode(65 + k);
    const probe = document.createElement('span');
    probe.className = cls;
    probe.textContent = 'ACGU';
    document.body.appendChild(probe);
    const st = getComputedStyle(probe);
    const key = st.color + '|' + st.backgroundColor + '|' + st.boxShadow + '|' + st.textDecorationLine;
    if (colours.has(key)) problems.push('class ' + cls + ' looks like class ' + colours.get(key));
    colours.set(key, cls);
    probe.remove();
  }
  const plain = document.createElement('span');
  plain.className = 'A';
  document.body.appendChild(plain);
  const plainColour = getComputedStyle(plain).color + '|' + getComputedStyle(plain).backgroundColor;
  plain.remove();
  for (const [key, cls] of colours) {
    if (key.startsWith(plainColour + '|none')) problems.push('class ' + cls + ' looks like plain text');
  }

  // A diagram line is the run of spans between two <br>; all its spans must
  // stand on one line box, and no span may be split over two.
  let line = [], lines = 0, checked = 0;
  const flush = () => {
    if (line.length > 1 || (line.length === 1 && line[0].className === 'x')) {
      const top = line[0].getBoundingClientRect().top;
      for (const el of line) {
        if (el.getClientRects().length !== 1) problems.push('a span wraps in line ' + lines);
        if (Math.abs(el.getBoundingClientRect().top - top) > 1) problems.push('line ' + lines + ' breaks');
      }
      ++checked;
    }
    line = [];
    ++lines;
  };
  for (const node of document.body.childNodes) {
    if (node.nodeName === 'BR') flush();
    else if (node.nodeName === 'SPAN' && /^[a-zA-Z]+$/.test(node.textContent.trim()) &&
             node.textContent.trim().length > 0) line.push(node);
  }
  flush();
  if (checked === 0) problems.push('no sequence line found');
  const out = document.createElement('pre');
  out.id = 'verdict';
  out.textContent = problems.length ? 'FAIL ' + problems.slice(0, 10).join('; ')
                                    : 'PASS ' + checked + ' sequence lines, 15 distinct colours';
  document.body.appendChild(out);
})();
