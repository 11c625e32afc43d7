// The report page's own code: reads the run's data from the korvex-data element, lists the groups
// (sorting, filtering, paging), draws the selected group with cytoscape.js (query members marked,
// inner degree on hover, missing edges and outside neighbours on request) and the overlap graph
// of the groups listed. With "#check" in the address it checks itself and writes what it found
// into the korvex-check element, for tests in a headless browser; with "#timing" it writes there
// when the first group was drawn, for the benchmark.
(function () {
  'use strict';
  const errors = [];
  window.addEventListener('error', (event) => errors.push(String(event.message)));
  const data = JSON.parse(document.getElementById('korvex-data').textContent);
  const names = data.names;
  const vertexCount = names.length;
  const isQuery = new Uint8Array(vertexCount);
  data.query.forEach((v) => { isQuery[v] = 1; });
  const lowerNames = names.map((name) => name.toLowerCase());
  const pageSize = 100;
  const ringShown = 60;
  const missingShown = 20000;  // more dashed edges than this would stall the drawing

  // Edges inside groups, as a set of a * vertexCount + b with a < b.
  const groupEdges = new Set();
  for (let i = 0; i < data.edges.length; i += 2) {
    groupEdges.add(data.edges[i] * vertexCount + data.edges[i + 1]);
  }
  const adjacent = (a, b) => groupEdges.has(a < b ? a * vertexCount + b : b * vertexCount + a);

  const rows = data.groups.map((members, k) => {
    const size = members.length;
    const possible = size * (size - 1) / 2;
    return {
      index: k,
      number: k + 1,
      members: members,
      size: size,
      density: size < 2 ? 1 : data.gedges[k] / possible,
      gamma: size < 2 ? 1 : data.gleast[k] / (size - 1),
      queries: members.filter((v) => isQuery[v] === 1),
    };
  });

  const state = { key: 'number', ascending: true, filter: '', page: 0, listed: rows, selected: -1 };
  const $ = (id) => document.getElementById(id);

  function text(tag, content, className) {
    const element = document.createElement(tag);
    element.textContent = content;
    if (className) element.className = className;
    return element;
  }

  function showFacts() {
    document.title = data.title;
    $('title').textContent = data.title;
    const facts = $('facts');
    data.facts.forEach(([name, value]) => {
      const item = document.createElement('div');
      item.append(text('dt', name), text('dd', value));
      facts.append(item);
    });
    const notes = [];
    if (data.shown < data.total) {
      notes.push('This report holds the first ' + data.shown.toLocaleString('en') + ' of ' +
                 data.total.toLocaleString('en') + ' groups (report limit ' +
                 data.limit.toLocaleString('en') + ').');
    }
    if (data.cap && data.cap.count > 0) {
      notes.push(data.cap.count.toLocaleString('en') + ' of the groups shown have the most ' +
                 'members mu = ' + data.cap.mu + ' allows for their query members (q / mu ' +
                 'with q query members): a smaller mu allows larger groups.');
    }
    $('notes').textContent = notes.join(' ');
  }

  const memberText = (members, limit) => {
    const shown = members.slice(0, limit).map((v) => names[v]).join(' ');
    return members.length > limit ? shown + ' \u2026 (+' + (members.length - limit) + ')' : shown;
  };

  const compare = {
    number: (a, b) => a.number - b.number,
    size: (a, b) => a.size - b.size || a.number - b.number,
    density: (a, b) => a.density - b.density || a.number - b.number,
    gamma: (a, b) => a.gamma - b.gamma || a.number - b.number,
    queries: (a, b) => a.queries.length - b.queries.length || a.number - b.number,
    members: (a, b) => {
      const x = names[a.members[0]] || '';
      const y = names[b.members[0]] || '';
      return x < y ? -1 : x > y ? 1 : a.number - b.number;
    },
  };

  // The groups listed: those with a member whose name holds the filter, in the chosen order.
  function relist() {
    const needle = state.filter.toLowerCase();
    let listed = needle === '' ? rows.slice()
      : rows.filter((row) => row.members.some((v) => lowerNames[v].includes(needle)));
    listed.sort(compare[state.key]);
    if (!state.ascending) listed.reverse();
    state.listed = listed;
    state.page = Math.min(state.page, Math.max(0, pageCount() - 1));
  }

  const pageCount = () => Math.ceil(state.listed.length / pageSize);

  function showPage() {
    const body = document.querySelector('#groups tbody');
    body.replaceChildren();
    const first = state.page * pageSize;
    for (const row of state.listed.slice(first, first + pageSize)) {
      const line = document.createElement('tr');
      line.dataset.group = String(row.index);
      if (row.index === state.selected) line.className = 'selected';
      line.append(text('td', String(row.number), 'number'), text('td', String(row.size), 'size'),
                  text('td', row.density.toFixed(3), 'density'),
                  text('td', row.gamma.toFixed(3), 'gamma'),
                  text('td', memberText(row.queries, 8), 'queries'),
                  text('td', memberText(row.members, 30), 'members'));
      line.addEventListener('click', () => select(row.index));
      body.append(line);
    }
    const pages = pageCount();
    $('page').textContent = pages === 0 ? 'no groups'
      : 'page ' + (state.page + 1) + ' of ' + pages;
    $('previous').disabled = state.page === 0;
    $('next').disabled = state.page + 1 >= pages;
    $('count').textContent = state.listed.length.toLocaleString('en') + ' of ' +
      rows.length.toLocaleString('en') + ' groups';
    document.querySelectorAll('#groups th').forEach((th) => {
      th.className = th.dataset.key === state.key ? (state.ascending ? 'up' : 'down') : '';
    });
    drawOverview();
  }

  const style = [
    { selector: 'node', style: { 'background-color': '#6c8ebf', label: 'data(label)',
                                 'font-size': 10, width: 18, height: 18 } },
    { selector: 'node.query', style: { 'background-color': '#d9534f', shape: 'diamond',
                                       width: 24, height: 24, 'font-weight': 'bold' } },
    { selector: 'node.ring', style: { 'background-color': '#c9ced6', width: 10, height: 10,
                                      'font-size': 7, color: '#7a828c' } },
    { selector: 'edge', style: { 'line-color': '#8d99a6', width: 1.5 } },
    { selector: 'edge.missing', style: { 'line-style': 'dashed', 'line-color': '#e0a040',
                                         width: 1 } },
    { selector: 'edge.ringedge', style: { 'line-color': '#dde1e6', width: 0.8 } },
  ];
  let groupCy = null;
  let overlapCy = null;

  // Draws group index: its members and inner edges, laid out by force; then the options.
  function select(index) {
    state.selected = index;
    document.querySelectorAll('#groups tbody tr').forEach((line) => {
      line.className = Number(line.dataset.group) === index ? 'selected' : '';
    });
    const row = rows[index];
    $('selected').textContent = 'Group ' + row.number + ': ' + row.size + ' members, ' +
      row.queries.length + ' query';
    const elements = [];
    const members = row.members;
    const inner = new Map(members.map((v) => [v, 0]));
    for (let i = 0; i < members.length; ++i) {
      for (let j = i + 1; j < members.length; ++j) {
        if (adjacent(members[i], members[j])) {
          inner.set(members[i], inner.get(members[i]) + 1);
          inner.set(members[j], inner.get(members[j]) + 1);
          elements.push({ group: 'edges', classes: 'induced',
                          data: { id: 'e' + i + '_' + j, source: 'v' + members[i],
                                  target: 'v' + members[j] } });
        }
      }
    }
    members.forEach((v) => elements.push({
      group: 'nodes', classes: isQuery[v] ? 'member query' : 'member',
      data: { id: 'v' + v, label: names[v], inner: inner.get(v), degree: data.degree[v] } }));
    if (groupCy) groupCy.destroy();
    groupCy = cytoscape({ container: $('group-graph'), elements: elements, style: style,
                          wheelSensitivity: 0.3, maxZoom: 3 });
    // The force-directed layout for groups it lays out in a blink; larger ones on circles by
    // their inner degree, which takes no time whatever their size.
    const small = members.length <= 120 && elements.length <= 4000;
    groupCy.layout(small
      ? { name: 'cose', animate: false, randomize: false, fit: true, padding: 30,
          nodeRepulsion: () => 400000, idealEdgeLength: () => 90, nodeOverlap: 20 }
      : { name: 'concentric', fit: true, padding: 30, minNodeSpacing: 4,
          concentric: (node) => node.data('inner'), levelWidth: () => 4 }).run();
    groupCy.on('mouseover', 'node', (event) => {
      const node = event.target.data();
      $('hover').textContent = node.inner === undefined ? node.label + ' (outside the group)'
        : node.label + ': adjacent to ' + node.inner + ' of the other ' + (members.length - 1) +
          ' members, degree ' + node.degree + ' in the graph';
    });
    groupCy.on('mouseout', 'node', () => { $('hover').textContent = ''; });
    showMissing();
    showRing();
  }

  function showMissing() {
    if (!groupCy) return;
    groupCy.remove('edge.missing');
    if (!$('missing').checked) return;
    const row = rows[state.selected];
    const absent = row.size * (row.size - 1) / 2 - data.gedges[row.index];
    if (absent > missingShown) {
      $('hover').textContent = absent.toLocaleString('en') + ' missing edges: too many to draw';
      return;
    }
    const members = row.members;
    const missing = [];
    for (let i = 0; i < members.length; ++i) {
      for (let j = i + 1; j < members.length; ++j) {
        if (!adjacent(members[i], members[j])) {
          missing.push({ group: 'edges', classes: 'missing',
                         data: { id: 'm' + i + '_' + j, source: 'v' + members[i],
                                 target: 'v' + members[j] } });
        }
      }
    }
    groupCy.add(missing);
  }

  // The members' neighbours outside the group on a circle around it, with their edges to it:
  // the ones adjacent to most members first, at most ringShown.
  function showRing() {
    if (!groupCy) return;
    groupCy.remove('node.ring');
    if (!$('ring').checked) return;
    const members = rows[state.selected].members;
    const inGroup = new Set(members);
    const links = new Map();
    const link = (member, outside) => {
      if (inGroup.has(outside)) return;
      if (!links.has(outside)) links.set(outside, []);
      links.get(outside).push(member);
    };
    members.forEach((v) => data.ring[v].forEach((w) => link(v, w)));
    for (let i = 0; i < data.edges.length; i += 2) {
      const a = data.edges[i];
      const b = data.edges[i + 1];
      if (inGroup.has(a) !== inGroup.has(b)) link(inGroup.has(a) ? a : b, inGroup.has(a) ? b : a);
    }
    const outside = [...links.keys()].sort((x, y) => links.get(y).length - links.get(x).length ||
                                                        x - y);
    const shown = outside.slice(0, ringShown);
    const box = groupCy.nodes('.member').boundingBox();
    const cx = (box.x1 + box.x2) / 2;
    const cy = (box.y1 + box.y2) / 2;
    const radius = Math.max(box.w, box.h) / 2 + 80;
    const added = [];
    shown.forEach((w, i) => {
      const angle = 2 * Math.PI * i / shown.length;
      added.push({ group: 'nodes', classes: 'ring', data: { id: 'v' + w, label: names[w] },
                   position: { x: cx + radius * Math.cos(angle), y: cy + radius * Math.sin(angle) } });
      links.get(w).forEach((v) => added.push({
        group: 'edges', classes: 'ringedge',
        data: { id: 'r' + v + '_' + w, source: 'v' + v, target: 'v' + w } }));
    });
    groupCy.add(added);
    groupCy.fit(undefined, 20);
    $('hover').textContent = outside.length > shown.length
      ? shown.length + ' of ' + outside.length + ' outside neighbours shown' : '';
  }

  // The groups of the current page as nodes, an edge where two share members, its width the
  // share of the smaller group's members; colour by size; a click selects the group.
  function drawOverview() {
    const first = state.page * pageSize;
    const listed = state.listed.slice(first, first + pageSize);
    const holders = new Map();
    listed.forEach((row, i) => row.members.forEach((v) => {
      if (!holders.has(v)) holders.set(v, []);
      holders.get(v).push(i);
    }));
    const shared = new Map();
    holders.forEach((list) => {
      for (let x = 0; x < list.length; ++x) {
        for (let y = x + 1; y < list.length; ++y) {
          const key = list[x] * pageSize + list[y];
          shared.set(key, (shared.get(key) || 0) + 1);
        }
      }
    });
    const sizes = listed.map((row) => row.size);
    const smallest = Math.min(...sizes);
    const largest = Math.max(...sizes);
    const elements = listed.map((row) => ({
      group: 'nodes', data: { id: 'g' + row.index, label: String(row.number), size: row.size,
                              index: row.index } }));
    shared.forEach((count, key) => {
      const a = listed[Math.floor(key / pageSize)];
      const b = listed[key % pageSize];
      const share = count / Math.min(a.size, b.size);
      elements.push({ group: 'edges', data: { id: 'o' + key, source: 'g' + a.index,
                                              target: 'g' + b.index, share: share } });
    });
    if (overlapCy) overlapCy.destroy();
    overlapCy = cytoscape({
      container: $('overlap-graph'), elements: elements, wheelSensitivity: 0.3, maxZoom: 2,
      style: [
        { selector: 'node', style: {
          label: 'data(label)', 'font-size': 9, width: 16, height: 16,
          'background-color': largest > smallest
            ? 'mapData(size, ' + smallest + ', ' + largest + ', #9ecae1, #08306b)' : '#4a7fb5' } },
        { selector: 'edge', style: { width: 'mapData(share, 0, 1, 0.5, 8)',
                                     'line-color': '#b8c2cc', opacity: 0.7 } },
      ],
    });
    overlapCy.layout({ name: 'cose', animate: false, fit: true, padding: 20, numIter: 400 }).run();
    overlapCy.on('tap', 'node', (event) => select(event.target.data('index')));
    $('overview-note').textContent = listed.length + ' groups, ' + shared.size + ' overlaps';
  }

  function wire() {
    $('filter').addEventListener('input', (event) => {
      state.filter = event.target.value;
      state.page = 0;
      relist();
      showPage();
    });
    document.querySelectorAll('#groups th').forEach((th) => th.addEventListener('click', () => {
      state.ascending = state.key === th.dataset.key ? !state.ascending : true;
      state.key = th.dataset.key;
      relist();
      showPage();
    }));
    $('previous').addEventListener('click', () => { state.page -= 1; showPage(); });
    $('next').addEventListener('click', () => { state.page += 1; showPage(); });
    $('missing').addEventListener('change', showMissing);
    $('ring').addEventListener('change', showRing);
  }

  // Checks the page through its own controls: every group listed once over all pages, each
  // checked group drawn with its members and inner edges, sorting, filtering and the options.
  function check() {
    const found = { shown: data.shown, total: data.total, listed: 0, distinct: 0, groups: [] };
    const seen = new Set();
    $('filter').value = '';
    $('filter').dispatchEvent(new Event('input'));
    for (;;) {
      document.querySelectorAll('#groups tbody tr').forEach((line) => {
        found.listed += 1;
        seen.add(Number(line.dataset.group));
      });
      if ($('next').disabled) break;
      $('next').click();
    }
    found.distinct = seen.size;
    const picked = rows.length <= 60 ? rows.map((row) => row.index)
      : [...new Set([...Array(60).keys()].map((i) => Math.floor(i * (rows.length - 1) / 59)))];
    $('missing').checked = true;
    $('ring').checked = true;
    picked.forEach((index) => {
      select(index);
      found.groups.push({ number: index + 1, nodes: groupCy.nodes('.member').length,
                          edges: groupCy.edges('.induced').length,
                          missing: groupCy.edges('.missing').length,
                          ring: groupCy.nodes('.ring').length });
    });
    $('missing').checked = false;
    $('ring').checked = false;
    const sizeHeader = document.querySelector('#groups th[data-key="size"]');
    sizeHeader.click();
    sizeHeader.click();
    const sizes = [...document.querySelectorAll('#groups tbody td.size')].map((td) => +td.textContent);
    found.sortedBySizeDown = sizes.every((size, i) => i === 0 || sizes[i - 1] >= size);
    found.largestFirst = sizes.length === 0 || sizes[0] === Math.max(...rows.map((r) => r.size));
    if (rows.length > 0) {
      const name = names[rows[rows.length - 1].members[0]];
      $('filter').value = name;
      $('filter').dispatchEvent(new Event('input'));
      found.filter = name;
      found.filtered = state.listed.map((row) => row.number).sort((a, b) => a - b);
      found.overviewNodes = overlapCy.nodes().length;
    }
    found.firstDrawMs = firstDrawMs;
    found.errors = errors;
    $('korvex-check').textContent = JSON.stringify(found);
  }

  let firstDrawMs = -1;
  showFacts();
  wire();
  relist();
  showPage();
  // The address may ask for a group (#select=K) and the drawing's options (#missing, #ring).
  const wanted = /select=(\d+)/.exec(location.hash);
  $('missing').checked = /missing/.test(location.hash);
  $('ring').checked = /ring/.test(location.hash);
  if (rows.length > 0) {
    select(wanted ? Math.min(rows.length, Math.max(1, Number(wanted[1]))) - 1 : 0);
    firstDrawMs = performance.now();
  }
  if (/timing/.test(location.hash)) {
    // For the benchmark: when the first group was drawn, in milliseconds from the navigation.
    $('korvex-check').textContent = JSON.stringify({ shown: data.shown, firstDrawMs: firstDrawMs,
                                                     errors: errors });
  } else if (/check/.test(location.hash)) {
    try {
      check();
    } catch (failure) {
      errors.push(String(failure && failure.stack || failure));
      $('korvex-check').textContent = JSON.stringify({ errors: errors });
    }
  }
}());
