// tolvane-view's page: the one-run view (transcript with arcs, planar
// drawing, F and G over time, controls) and the many-runs occupancy view.
// The data is the JSON in <script id="tolvane-data">; nothing is fetched.
(function () {
  'use strict';
  const NS = 'http://www.w3.org/2000/svg';
  // Strong colours first: helices are given them in order of importance.
  const PALETTE = ['#e6194b', '#4363d8', '#3cb44b', '#f58231', '#911eb4', '#42d4f4', '#f032e6',
    '#9a6324', '#469990', '#800000', '#808000', '#000075', '#bfef45', '#ffe119', '#fabed4',
    '#dcbeff', '#ffd8b1', '#aaffc3'];
  const data = JSON.parse(document.getElementById('tolvane-data').textContent);
  const errors = [];
  window.addEventListener('error', (e) => errors.push(String(e.message)));

  function el(tag, attrs, parent) {
    const e = document.createElementNS(NS, tag);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function text(parent, x, y, s, attrs) {
    const t = el('text', Object.assign({ x: x, y: y }, attrs || {}), parent);
    t.textContent = s;
    return t;
  }
  function clear(svg) { while (svg.firstChild) svg.removeChild(svg.firstChild); }
  function fmt(v, d) { return Number(v).toFixed(d); }

  // Base pairs of a dot-bracket: [i, j, knotted] with 1-based positions.
  function pairsof(db) {
    const round = [], square = [], out = [];
    for (let k = 0; k < db.length; ++k) {
      const c = db[k];
      if (c === '(') round.push(k + 1);
      else if (c === '[') square.push(k + 1);
      else if (c === ')' && round.length) out.push([round.pop(), k + 1, false]);
      else if (c === ']' && square.length) out.push([square.pop(), k + 1, true]);
    }
    return out;
  }
  // The helix (index into run.helices) among `set` that holds pair (i, j), or -1.
  function ownerof(run, set, i, j) {
    for (const h of set) {
      const x = run.helices[h];
      if (i >= x[0] && i <= x[1] && i + j === x[0] + x[3]) return h;
    }
    return -1;
  }
  function colourof(run, h) {
    if (h < 0) return '#888';
    const c = run.colours.length > h ? run.colours[h] : h;
    return PALETTE[c % PALETTE.length];
  }

  // ------------------------------------------------------------ planar layout
  // Stems as ladders, loops as regular polygons; the exterior loop a line.
  function planar(db, length) {
    const n = length, partner = new Array(n + 2).fill(0);
    for (const [i, j, knotted] of pairsof(db)) {
      if (!knotted && j <= n) { partner[i] = j; partner[j] = i; }
    }
    const pos = new Array(n + 1);
    const s = 10;
    function loop(p, q, px, py, qx, qy, dx, dy) {
      // Nodes of the loop closed by (p, q): p, its inside, q.
      const items = [];
      for (let k = p + 1; k < q;) {
        if (partner[k] > k) { items.push([k, partner[k]]); k = partner[k] + 1; }
        else { items.push([k]); ++k; }
      }
      let m = 2;
      for (const it of items) m += it.length;
      const r = s / (2 * Math.sin(Math.PI / m));
      const mx = (px + qx) / 2, my = (py + qy) / 2;
      const cx = mx + dx * r * Math.cos(Math.PI / m), cy = my + dy * r * Math.cos(Math.PI / m);
      const ap = Math.atan2(py - cy, px - cx), aq = Math.atan2(qy - cy, qx - cx);
      const step = 2 * Math.PI / m;
      const d1 = Math.abs(Math.atan2(Math.sin(ap - step - aq), Math.cos(ap - step - aq)));
      const sign = d1 < 1e-6 ? 1 : -1;  // q sits one step from p the short way
      let node = 1;
      const at = (k) => [cx + r * Math.cos(ap + sign * k * step), cy + r * Math.sin(ap + sign * k * step)];
      for (const it of items) {
        if (it.length === 1) { pos[it[0]] = at(node); node += 1; continue; }
        const a = at(node), b = at(node + 1);
        node += 2;
        let ex = (a[0] + b[0]) / 2 - cx, ey = (a[1] + b[1]) / 2 - cy;
        const len = Math.hypot(ex, ey) || 1;
        stem(it[0], it[1], a, b, ex / len, ey / len);
      }
    }
    function stem(i, j, a, b, dx, dy) {
      let k = 0;
      while (true) {
        pos[i + k] = [a[0] + dx * s * k, a[1] + dy * s * k];
        pos[j - k] = [b[0] + dx * s * k, b[1] + dy * s * k];
        if (partner[i + k + 1] === j - k - 1 && i + k + 1 < j - k - 1) ++k; else break;
      }
      const p = i + k, q = j - k;
      loop(p, q, pos[p][0], pos[p][1], pos[q][0], pos[q][1], dx, dy);
    }
    // The exterior loop: a circle with a gap between the two ends, each
    // top-level stem standing outwards on it.
    const items = [];
    for (let k = 1; k <= n;) {
      if (partner[k] > k) { items.push([k, partner[k]]); k = partner[k] + 1; }
      else { items.push([k]); ++k; }
    }
    let m = 3;
    for (const it of items) m += it.length;
    const r = s / (2 * Math.sin(Math.PI / m)), step = 2 * Math.PI / m;
    const at = (k) => [r * Math.cos(Math.PI / 2 + (k + 1.5) * step), r * Math.sin(Math.PI / 2 + (k + 1.5) * step)];
    let node = 0;
    for (const it of items) {
      if (it.length === 1) { pos[it[0]] = at(node); node += 1; continue; }
      const a = at(node), b = at(node + 1);
      node += 2;
      const ex = (a[0] + b[0]) / 2, ey = (a[1] + b[1]) / 2, len = Math.hypot(ex, ey) || 1;
      stem(it[0], it[1], a, b, ex / len, ey / len);
    }
    return pos;
  }

  // ------------------------------------------------------------ one-run view
  function RunView(root, run, header) {
    const f = run.frames, count = f.n.length, N = run.seq.length;
    root.innerHTML = '';
    const box = document.createElement('div');
    root.appendChild(box);
    box.innerHTML =
      '<div class="controls">' +
      '<button id="first" title="first event (Home)">first</button>' +
      '<button id="back" title="one back (Left arrow)">&#x25C0; back</button>' +
      '<button id="play" title="play or pause (Space)">play</button>' +
      '<button id="fwd" title="one on (Right arrow)">on &#x25B6;</button>' +
      '<button id="last" title="last event (End)">last</button>' +
      '<label>speed <select id="speed"><option value="5">5/s</option><option value="20">20/s</option>' +
      '<option value="60" selected>60/s</option><option value="200">200/s</option>' +
      '<option value="1000">1000/s</option></select></label>' +
      '<input type="range" id="slider" min="0" max="' + (count - 1) + '" value="0">' +
      '</div>' +
      '<div class="status"><span>event <b id="num"></b> of ' + run.events + '</span>' +
      '<span>time <b id="time"></b></span><span>kind <b id="kind"></b></span>' +
      '<span>G <b id="G"></b> kcal/mol</span><span>F <b id="F"></b></span>' +
      '<span>transcript <b id="len"></b> nt</span><span class="outcome" id="outcome"></span></div>' +
      '<pre id="db" class="mono"></pre>' +
      '<div class="legend"><span><i style="background:#c9c9c9"></i>ribosome</span>' +
      '<span><i style="background:#555"></i>polymerase</span>' +
      '<span><i style="background:#d7301f"></i>regulating codon</span>' +
      '<span><i style="background:#000"></i>stop codon</span>' +
      '<span><i style="background:#2b8cbe"></i>U-run</span>' +
      '<span>arcs above: nested stems; dashed arcs below: pseudoknot stems</span></div>' +
      '<svg id="linear"></svg>' +
      '<div class="panels"><svg id="planar" width="590" height="520"></svg>' +
      '<svg id="plot" width="560" height="520"></svg></div>';
    const $ = (id) => box.querySelector('#' + id);
    const dx = Math.max(6, Math.min(11, 1100 / N)), left = 30, base = 190;
    const linear = $('linear');
    linear.setAttribute('width', left * 2 + dx * N);
    linear.setAttribute('height', 300);
    const planarsvg = $('planar'), plot = $('plot');
    let frame = 0, timer = null;

    // The F and G curves, drawn once; the marker moves.
    const times = f.t, T0 = times[0], T1 = Math.max(run.end.time, times[count - 1], T0 + 1e-12);
    const tx = (t) => 50 + (t - T0) / (T1 - T0) * 480;
    function curve(values, top, height, colour, label) {
      let lo = Math.min.apply(null, values), hi = Math.max.apply(null, values);
      if (hi - lo < 1e-9) { hi += 1; lo -= 1; }
      const ty = (v) => top + height - (v - lo) / (hi - lo) * height;
      let d = '';
      for (let k = 0; k < count; ++k) d += (k ? 'L' : 'M') + fmt(tx(times[k]), 2) + ',' + fmt(ty(values[k]), 2);
      el('rect', { x: 50, y: top, width: 480, height: height, fill: 'none', stroke: '#ccc' }, plot);
      el('path', { d: d, fill: 'none', stroke: colour, 'stroke-width': 1.2 }, plot);
      text(plot, 8, top + 12, label, { 'font-size': 12, fill: colour });
      text(plot, 8, top + 26, fmt(hi, 2), { 'font-size': 10, fill: '#666' });
      text(plot, 8, top + height, fmt(lo, 2), { 'font-size': 10, fill: '#666' });
    }
    curve(f.G.map(Number), 20, 200, '#1b7837', 'G (kcal/mol)');
    curve(f.F.map(Number), 255, 200, '#762a83', 'F');
    text(plot, 50, 475, 'model time ' + fmt(T0, 3), { 'font-size': 11, fill: '#444' });
    text(plot, 530, 475, fmt(T1, 3), { 'font-size': 11, fill: '#444', 'text-anchor': 'end' });
    const marker = el('line', { y1: 15, y2: 460, stroke: '#d7301f', 'stroke-width': 1 }, plot);

    function drawlinear(k) {
      clear(linear);
      const len = f.len[k], xwin = f.rib[k], ywin = f.pol[k];
      const X = (i) => left + (i - 0.5) * dx;
      const codon = xwin - run.ribolen;
      const rstart = Math.max(1, xwin - 2 * run.ribolen + 3);
      el('rect', { x: X(rstart) - dx / 2, y: base + 4, width: (xwin - rstart) * dx, height: 16, rx: 6,
        fill: '#c9c9c9', 'data-mark': 'ribosome' }, linear);
      el('rect', { x: X(codon) - dx / 2, y: base + 4, width: 3 * dx, height: 16, fill: 'none',
        stroke: '#333' }, linear);
      el('rect', { x: X(ywin + 1) - dx / 2, y: base + 2, width: run.polylen * dx, height: 20, rx: 4,
        fill: '#555', 'data-mark': 'polymerase' }, linear);
      for (const c of run.regulating)
        el('rect', { x: X(c) - dx / 2, y: base + 24, width: 3 * dx, height: 4, fill: '#d7301f' }, linear);
      for (const c of run.stops)
        el('rect', { x: X(c) - dx / 2, y: base + 24, width: 3 * dx, height: 4, fill: '#000' }, linear);
      for (const u of run.urun)
        el('rect', { x: X(u) - dx / 2, y: base + 30, width: dx, height: 4, fill: '#2b8cbe' }, linear);
      const db = run.structures[f.s[k]], set = run.sets[f.h[k]];
      const paired = new Map();
      for (const [i, j, knotted] of pairsof(db)) {
        const h = ownerof(run, set, i, j), colour = colourof(run, h);
        paired.set(i, colour); paired.set(j, colour);
        const r = (X(j) - X(i)) / 2, up = knotted ? 0 : 1;
        const y0 = knotted ? base + 38 : base - 12;
        // Nested arcs rise up to 150 px; knotted ones hang below the line, flatter.
        const ry = knotted ? Math.min(r, 64) : Math.min(r, 150);
        el('path', { d: 'M' + fmt(X(i), 1) + ',' + y0 + ' A' + fmt(r, 1) + ',' + fmt(ry, 1) +
          ' 0 0 ' + up + ' ' + fmt(X(j), 1) + ',' + y0, fill: 'none', stroke: colour, 'stroke-width': 1.4,
          'stroke-dasharray': knotted ? '3,2' : 'none', 'data-helix': h }, linear);
      }
      for (let i = 1; i <= N; ++i) {
        const made = i <= len;
        text(linear, X(i), base, made ? run.seq[i - 1].replace('t', 'u').toUpperCase() : '·', {
          'font-size': Math.min(11, dx + 1), 'text-anchor': 'middle',
          fill: made ? (paired.get(i) || '#222') : '#ccc',
          'font-weight': paired.has(i) ? 'bold' : 'normal' });
        if (i % 10 === 0) text(linear, X(i), base + 52, String(i), { 'font-size': 9, 'text-anchor': 'middle', fill: '#888' });
      }
    }

    function drawplanar(k) {
      clear(planarsvg);
      const len = f.len[k], db = run.structures[f.s[k]], set = run.sets[f.h[k]];
      const pos = planar(db, len);
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (let i = 1; i <= len; ++i) {
        x0 = Math.min(x0, pos[i][0]); x1 = Math.max(x1, pos[i][0]);
        y0 = Math.min(y0, pos[i][1]); y1 = Math.max(y1, pos[i][1]);
      }
      // At least 400 units across, so that a short transcript is not blown up.
      const pad = 20, wide = Math.max(x1 - x0 + 2 * pad, 400), high = Math.max(y1 - y0 + 2 * pad, 330);
      const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      planarsvg.setAttribute('viewBox', fmt(cx - wide / 2, 1) + ' ' + fmt(cy - high / 2, 1) + ' ' + fmt(wide, 1) + ' ' + fmt(high, 1));
      const g = el('g', {}, planarsvg);
      let d = '';
      for (let i = 1; i <= len; ++i) d += (i > 1 ? 'L' : 'M') + fmt(pos[i][0], 1) + ',' + fmt(pos[i][1], 1);
      el('path', { d: d, fill: 'none', stroke: '#bbb', 'stroke-width': 1.5 }, g);
      const colours = new Map();
      for (const [i, j, knotted] of pairsof(db)) {
        if (j > len) continue;
        const h = ownerof(run, set, i, j), colour = colourof(run, h);
        colours.set(i, colour); colours.set(j, colour);
        el('line', { x1: pos[i][0], y1: pos[i][1], x2: pos[j][0], y2: pos[j][1], stroke: colour,
          'stroke-width': knotted ? 1 : 2.5, 'stroke-dasharray': knotted ? '3,2' : 'none', 'data-helix': h }, g);
      }
      const xwin = f.rib[k], ywin = f.pol[k];
      for (let i = 1; i <= len; ++i) {
        const under = i >= Math.max(1, xwin - 2 * run.ribolen + 3) && i < xwin;
        const inpol = i > ywin;
        el('circle', { cx: pos[i][0], cy: pos[i][1], r: 4.2, fill: colours.get(i) || (inpol ? '#555' : under ? '#c9c9c9' : '#fff'),
          stroke: '#666', 'stroke-width': 0.6 }, g);
        if (i === 1 || i % 10 === 0)
          text(g, pos[i][0] + 6, pos[i][1] - 5, String(i), { 'font-size': 8, fill: '#666' });
      }
    }

    function outcome(k) {
      const o = $('outcome');
      if (k < count - 1) { o.textContent = ''; o.className = 'outcome'; return; }
      const e = run.end;
      o.textContent = (e.terminated ? 'Terminated' : 'Anti-terminated') + ' at x=' + e.x + '(' + e.mark +
        ') y=' + e.y + ' after ' + e.iterations + ' iterations, model time ' + fmt(e.time, 3);
      o.className = 'outcome ' + (e.terminated ? 'terminated' : 'antiterminated');
    }

    function show(k) {
      frame = Math.max(0, Math.min(count - 1, k));
      $('slider').value = frame;
      $('num').textContent = f.n[frame];
      $('time').textContent = fmt(f.t[frame], 6);
      $('kind').textContent = run.kinds[f.k[frame]];
      $('G').textContent = fmt(f.G[frame], 3);
      $('F').textContent = fmt(f.F[frame], 4);
      $('len').textContent = f.len[frame];
      $('db').textContent = run.structures[f.s[frame]].slice(0, f.len[frame]);
      const x = tx(f.t[frame]);
      marker.setAttribute('x1', x); marker.setAttribute('x2', x);
      drawlinear(frame);
      drawplanar(frame);
      outcome(frame);
    }
    function pause() {
      if (timer) clearInterval(timer);
      timer = null;
      $('play').textContent = 'play';
    }
    function play() {
      if (frame >= count - 1) show(0);
      pause();
      const rate = Number($('speed').value);
      const per = Math.max(1, Math.round(rate / 50));
      timer = setInterval(() => {
        if (frame >= count - 1) { pause(); return; }
        show(frame + per);
      }, 1000 * per / rate);
      $('play').textContent = 'pause';
    }
    // A click leaves no focus on the button, so that Space stays play and pause.
    for (const b of box.querySelectorAll('button')) b.addEventListener('mouseup', () => b.blur());
    $('first').onclick = () => { pause(); show(0); };
    $('last').onclick = () => { pause(); show(count - 1); };
    $('back').onclick = () => { pause(); show(frame - 1); };
    $('fwd').onclick = () => { pause(); show(frame + 1); };
    $('play').onclick = () => (timer ? pause() : play());
    $('slider').oninput = (e) => { pause(); show(Number(e.target.value)); };
    $('speed').onchange = () => { if (timer) play(); };
    const keys = (e) => {
      if (!root.isConnected || e.target.tagName === 'SELECT' || e.target.tagName === 'INPUT') return;
      if (e.key === ' ') { e.preventDefault(); timer ? pause() : play(); }
      else if (e.key === 'ArrowRight') { pause(); show(frame + 1); }
      else if (e.key === 'ArrowLeft') { pause(); show(frame - 1); }
      else if (e.key === 'Home') { pause(); show(0); }
      else if (e.key === 'End') { pause(); show(count - 1); }
    };
    document.addEventListener('keydown', keys);
    const m = /frame=(\d+)/.exec(location.hash);
    show(m ? Number(m[1]) : 0);
    return {
      run: run, frames: count,
      go: show, play: play, pause: pause,
      playing: () => timer !== null,
      frame: () => frame,
      shown: () => ({ number: f.n[frame], kind: $('kind').textContent, structure: $('db').textContent,
        outcome: $('outcome').textContent }),
      detach: () => { pause(); document.removeEventListener('keydown', keys); },
    };
  }

  // ------------------------------------------------------------ many runs
  function PointView(root, point) {
    const occ = point.occupancy, N = occ.length;
    const w = 1060, h = 300, left = 50, top = 20;
    const X = (y) => left + (y - 0.5) / N * w;
    const svg = el('svg', { width: w + left + 30, height: h + 60, id: 'occupancy' });
    root.appendChild(svg);
    el('rect', { x: left, y: top, width: w, height: h, fill: 'none', stroke: '#ccc' }, svg);
    for (let v = 0; v <= 1.0001; v += 0.25) {
      const y = top + h - v * h;
      el('line', { x1: left, x2: left + w, y1: y, y2: y, stroke: '#eee' }, svg);
      text(svg, left - 6, y + 4, fmt(v, 2), { 'font-size': 10, 'text-anchor': 'end', fill: '#666' });
    }
    for (let y = 10; y <= N; y += 10)
      text(svg, X(y), top + h + 14, String(y), { 'font-size': 10, 'text-anchor': 'middle', fill: '#666' });
    text(svg, left + w / 2, top + h + 32, 'polymerase position (window end)', { 'font-size': 12, 'text-anchor': 'middle' });
    text(svg, 14, top + h / 2, 'share of runs', { 'font-size': 12, 'text-anchor': 'middle',
      transform: 'rotate(-90 14 ' + (top + h / 2) + ')' });
    const legend = document.createElement('div');
    legend.className = 'legend';
    occ.helices.forEach((hx, k) => {
      let d = '';
      for (let y = 1; y <= N; ++y) {
        if (!occ.reached[y]) continue;
        const v = hx.present[y] / occ.reached[y];
        d += (d ? 'L' : 'M') + fmt(X(y), 1) + ',' + fmt(top + h - v * h, 1);
      }
      const colour = PALETTE[k % PALETTE.length];
      el('path', { d: d, fill: 'none', stroke: colour, 'stroke-width': 1.8, 'data-helix': k }, svg);
      const p = hx.place;
      legend.insertAdjacentHTML('beforeend', '<span><i style="background:' + colour + '"></i>' +
        p[0] + '-' + p[1] + ':' + p[2] + '-' + p[3] + ' (peak ' + fmt(hx.peak, 2) + ')</span>');
    });
    root.appendChild(legend);

    // The ribosome's position at each polymerase position: a heat map.
    const h2 = 260;
    const rib = el('svg', { width: w + left + 30, height: h2 + 60, id: 'ribosome' });
    root.insertAdjacentHTML('beforeend', '<h2>Where the ribosome stands (window start) at each polymerase position</h2>');
    root.appendChild(rib);
    const Y = (x) => top + h2 - (x - 0.5) / N * h2;
    el('rect', { x: left, y: top, width: w, height: h2, fill: 'none', stroke: '#ccc' }, rib);
    for (const [y, x, c] of occ.ribosome) {
      const share = c / occ.reached[y];
      el('rect', { x: X(y) - w / N / 2, y: Y(x) - h2 / N * 1.5, width: w / N + 0.3, height: h2 / N * 3,
        fill: 'rgb(' + Math.round(255 - 200 * share) + ',' + Math.round(255 - 230 * share) + ',' + Math.round(255 - 120 * share) + ')' }, rib);
    }
    for (let x = 10; x <= N; x += 20) text(rib, left - 6, Y(x) + 4, String(x), { 'font-size': 10, 'text-anchor': 'end', fill: '#666' });
    for (let y = 10; y <= N; y += 10) text(rib, X(y), top + h2 + 14, String(y), { 'font-size': 10, 'text-anchor': 'middle', fill: '#666' });
    text(rib, left + w / 2, top + h2 + 32, 'polymerase position (window end)', { 'font-size': 12, 'text-anchor': 'middle' });
    text(rib, 14, top + h2 / 2, 'ribosome position', { 'font-size': 12, 'text-anchor': 'middle',
      transform: 'rotate(-90 14 ' + (top + h2 / 2) + ')' });
    for (const c of point.regulating) el('line', { x1: left, x2: left + w, y1: Y(c + point.ribolen), y2: Y(c + point.ribolen), stroke: '#d7301f', 'stroke-dasharray': '4,3' }, rib);
  }

  // ------------------------------------------------------------ the page
  const api = { errors: errors, data: data };
  window.tolvaneView = api;
  const runroot = document.getElementById('run');
  if (data.kind === 'run') {
    api.view = RunView(runroot, data.run);
  } else {
    PointView(document.getElementById('point'), data.point);
    const pick = document.getElementById('replay');
    data.replays.forEach((r, k) => {
      const o = document.createElement('option');
      o.value = k;
      o.textContent = 'run ' + r.index + ' (seed ' + r.seed + ', run ' + r.run + '): ' +
        (r.data.end.terminated ? 'terminated' : 'anti-terminated');
      pick.appendChild(o);
    });
    const open = (k) => {
      if (api.view) api.view.detach();
      const r = data.replays[k];
      document.getElementById('replaycmd').textContent = r.command;
      api.view = RunView(runroot, r.data);
    };
    pick.onchange = () => open(Number(pick.value));
    api.open = open;
    if (data.replays.length) open(0);
  }
})();
