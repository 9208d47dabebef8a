// Appended to a test document inside a script element and loaded with
//   chromium --headless --no-sandbox --disable-gpu --dump-dom file://PAGE
// it leaves the answer as JSON in the dumped pre#grid-answer (HTML-escaped).
// It lays every table's rows out from the browser's own tree and its own
// reading of colspan and rowspan: a row's cells are its td and th elements
// in document order; a cell of the row itself fills colSpan positions and
// reaches rowSpan rows of its row group (0: to the group's end); a cell of a
// nested table takes one position; a cell goes to the first position no span
// from above takes; every row is completed to the widest with "". Spans are
// their own table's: a row of a nested table, listed in a table around it,
// holds each of its cells at one position and takes no span from above.
// A document whose markup swallows the script (plaintext) is answered by hand.
(function () {
  const tables = Array.from(document.getElementsByTagName('table'));
  const out = tables.map(function (table) {
    const rows = Array.from(table.getElementsByTagName('tr'));
    const groups = new Map();  // row group (or table) -> its rows so far and spans
    const grid = rows.map(function (row) {
      const owner = row.parentElement ? row.parentElement.closest('table,thead,tbody,tfoot') : null;
      let group = groups.get(owner);
      if (!group) {
        group = {rows: 0, spans: []};
        groups.set(owner, group);
      }
      const index = group.rows++;
      const ownRow = row.closest('table') === table;
      const covers = ownRow ? group.spans.filter(s => s.first < index && s.last >= index)
                                  .sort((a, b) => a.pos - b.pos)
                            : [];
      const texts = [];
      const text = c => (c.innerText === undefined ? '' : c.innerText);
      let at = 0;
      function skipCovered() {
        while (at < covers.length) {
          const c = covers[at];
          if (c.pos > texts.length) break;
          ++at;
          while (texts.length < c.pos + c.count) texts.push(c.text);
        }
      }
      for (const cell of row.querySelectorAll('td, th')) {
        skipCovered();
        const own = ownRow && cell.parentNode === row;
        const count = own ? cell.colSpan : 1;
        const start = texts.length;
        for (let i = 0; i < count; ++i) texts.push(text(cell));
        if (own && cell.rowSpan !== 1) {
          group.spans.push({pos: start, count: count, text: text(cell), first: index,
                            last: cell.rowSpan === 0 ? Infinity : index + cell.rowSpan - 1});
        }
      }
      for (; at < covers.length; ++at) {
        const c = covers[at];
        while (texts.length < c.pos) texts.push('');
        while (texts.length < c.pos + c.count) texts.push(c.text);
      }
      return texts;
    });
    const width = grid.reduce((w, r) => Math.max(w, r.length), 0);
    for (const r of grid) while (r.length < width) r.push('');
    return grid;
  });
  const pre = document.createElement('pre');
  pre.id = 'grid-answer';
  pre.textContent = JSON.stringify(out);
  document.documentElement.appendChild(pre);
})();
