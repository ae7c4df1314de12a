// Injected at the end of a copy of a tolvane-view page: plays the run to
// its end, moves the slider, follows a helix's colour across frames, opens
// a second run of a many-runs page, and checks that no script failed and
// nothing was fetched. The verdict goes into <pre id="verdict">.
(async function () {
  const problems = [];
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  let knots = 0;
  const api = window.tolvaneView;
  const report = (text) => {
    const out = document.createElement('pre');
    out.id = 'verdict';
    out.textContent = text;
    document.body.appendChild(out);
  };
  if (!api || !api.view) { report('FAIL no viewer on the page'); return; }

  async function playthrough(label) {
    const v = api.view, run = v.run, f = run.frames, last = v.frames - 1;
    const speed = document.querySelector('#speed');
    speed.value = '1000';
    speed.dispatchEvent(new Event('change'));
    v.go(0);
    document.querySelector('#play').click();
    for (let k = 0; k < 2000 && v.playing(); ++k) await sleep(50);
    if (v.playing()) problems.push(label + ': still playing');
    if (v.frame() !== last) problems.push(label + ': stopped at frame ' + v.frame() + ' of ' + last);
    const shown = v.shown();
    if (run.structures[f.s[last]] !== run.end.structure)
      problems.push(label + ': the last frame is not the final structure');
    if (shown.structure !== run.end.structure.slice(0, f.len[last]))
      problems.push(label + ': shows ' + shown.structure + ' at the end');
    const outcome = run.end.terminated ? 'Terminated' : 'Anti-terminated';
    if (!shown.outcome.startsWith(outcome + ' at x=' + run.end.x))
      problems.push(label + ': outcome "' + shown.outcome + '"');
    if (String(shown.number) !== String(run.end.iterations))
      problems.push(label + ': last event ' + shown.number + ', not ' + run.end.iterations);

    // The slider moves the view.
    const slider = document.querySelector('#slider');
    const mid = Math.floor(last / 2);
    slider.value = String(mid);
    slider.dispatchEvent(new Event('input'));
    if (v.frame() !== mid || String(v.shown().number) !== String(f.n[mid]))
      problems.push(label + ': the slider did not move the view to frame ' + mid);
    if (document.querySelector('#num').textContent !== String(f.n[mid]))
      problems.push(label + ': the event number shown is not the slider\'s');

    // A helix present in an early and a late frame keeps its colour.
    let checked = 0;
    for (let h = 0; h < run.helices.length && checked < 3; ++h) {
      const frames = [];
      for (let k = 0; k <= last; ++k) if (run.sets[f.h[k]].includes(h)) frames.push(k);
      if (frames.length < 2) continue;
      const colours = [];
      for (const k of [frames[0], frames[frames.length - 1]]) {
        v.go(k);
        const arc = document.querySelector('#linear path[data-helix="' + h + '"]');
        const bond = document.querySelector('#planar line[data-helix="' + h + '"]');
        if (!arc) { problems.push(label + ': helix ' + h + ' has no arc at frame ' + k); break; }
        colours.push(arc.getAttribute('stroke'));
        if (bond && bond.getAttribute('stroke') !== arc.getAttribute('stroke'))
          problems.push(label + ': helix ' + h + ' has two colours in frame ' + k);
      }
      if (colours.length === 2 && colours[0] !== colours[1])
        problems.push(label + ': helix ' + h + ' changes colour ' + colours.join(' -> '));
      checked += 1;
    }
    if (checked === 0) problems.push(label + ': no helix seen in two frames');
    // Pseudoknot stems: dashed arcs under the line, one per knotted pair.
    for (let k = 0; k <= last; ++k) {
      const db = run.structures[f.s[k]];
      if (!db.includes('[')) continue;
      v.go(k);
      const knotted = [...document.querySelectorAll('#linear path[data-helix]')]
        .filter((a) => a.getAttribute('stroke-dasharray') !== 'none');
      const want = (db.match(/\[/g) || []).length;
      if (knotted.length !== want)
        problems.push(label + ': frame ' + k + ' shows ' + knotted.length + ' knotted arcs for ' + want + ' pairs');
      const letters = document.querySelector('#linear text').getBBox();
      for (const a of knotted)
        if (a.getBBox().y < letters.y + letters.height) problems.push(label + ': a knotted arc is not under the line');
      knots += 1;
      break;
    }
    // Keyboard: the right arrow steps on.
    v.go(0);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
    if (v.frame() !== 1) problems.push(label + ': the right arrow did not step on');
    return checked;
  }

  try {
    let helices = await playthrough('run');
    if (api.data.kind === 'point') {
      if (!document.querySelector('#occupancy path[data-helix]')) problems.push('no occupancy curve');
      if (!/^\d+ of \d+ runs terminated/.test(document.querySelector('#share').textContent))
        problems.push('no share of terminated runs');
      if (api.data.replays.length > 1) {
        api.open(api.data.replays.length - 1);
        helices += await playthrough('replay');
      }
    }
    for (const e of performance.getEntriesByType('resource'))
      if (!e.name.startsWith('file:') && !e.name.startsWith('data:')) problems.push('fetched ' + e.name);
    for (const e of api.errors) problems.push('script error: ' + e);
    const want = document.body.dataset.knots === '1';
    if (want && knots === 0) problems.push('no frame with a pseudoknot');
    report(problems.length ? 'FAIL ' + problems.slice(0, 10).join('; ')
                           : 'PASS ' + api.data.kind + ' view played to the end, ' + helices +
                             ' helices kept their colours' + (knots ? ', pseudoknot stems under the line' : ''));
  } catch (e) {
    report('FAIL ' + e);
  }
})();
