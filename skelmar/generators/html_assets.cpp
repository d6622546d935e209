// The style sheet and the script of the HTML reference, written into every page so that it needs
// nothing beside it. The diagrams' labels use the monospace fonts whose width html_diagram.cpp
// counts with (0.6 em a character).
#include "generators/html_reference.h"

// The raw string ends only at its css delimiter, so parentheses and quotes in the rules need no
// escaping. Colours are custom properties that the dark block redefines by name. Media queries add
// no specificity, so the narrow and print blocks must stay after the rules they override; placed
// earlier, they would lose to them. The scroll padding of 4.5rem keeps a jump target from landing
// under the sticky header, and shrinks to .5rem where that header turns static. Diagram labels are
// 12px, so at 0.6 em a character ten characters take 72px; another size or a proportional font
// would no longer fit widths counted that way.
const char* const html_style = R"css(
:root{color-scheme:light dark;--bg:#fdfdfc;--fg:#1c1e21;--muted:#555c66;--line:#d3d7dc;--panel:#f1f3f5;
--link:#0b57d0;--box:#e6efff;--box-line:#5b82cc;--text-box:#fff6db;--text-line:#b58a1b;--group:#f6f7f9;
--group-line:#9aa2ad;--ref:#eaf6ed;--ref-line:#4f9b62;--mark:#b3261e;--keyword:#ececec}
@media (prefers-color-scheme:dark){:root{--bg:#141619;--fg:#e4e6e9;--muted:#a2a9b3;--line:#363b42;
--panel:#1c1f23;--link:#8ab4f8;--box:#1d2a40;--box-line:#5f84c8;--text-box:#382f1a;--text-line:#b8912c;
--group:#1a1d21;--group-line:#566070;--ref:#1a2b20;--ref-line:#4e9462;--mark:#f28b82;--keyword:#2a2d31}}
*{box-sizing:border-box}
html{scroll-padding-top:4.5rem}
body{margin:0;background:var(--bg);color:var(--fg);
font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",sans-serif}
a{color:var(--link);text-decoration-thickness:1px;text-underline-offset:2px}
code,pre,.model{font-family:"Noto Sans Mono","DejaVu Sans Mono","Liberation Mono",Menlo,Consolas,monospace;
font-size:.88em}
header.top{position:sticky;top:0;z-index:2;background:var(--panel);border-bottom:1px solid var(--line);
padding:.4rem 1rem;display:flex;flex-wrap:wrap;align-items:center;gap:.25rem 1.5rem}
header.top h1{font-size:1.15rem;margin:0}
header.top .about{margin:0;color:var(--muted);font-size:.9rem}
form.find{margin:0 0 0 auto;font-size:.95rem}
#search{font:inherit;padding:.2rem .5rem;width:13rem;max-width:60vw;border:1px solid var(--line);border-radius:4px;
background:var(--bg);color:var(--fg)}
#search-count{color:var(--muted);font-size:.85rem;margin-left:.3rem}
#search-results{flex-basis:100%;margin:.2rem 0 .3rem;padding:0;max-height:40vh;overflow:auto}
.names{list-style:none;padding:0;margin:0;display:flex;flex-wrap:wrap;gap:.1rem .9rem}
.names li{white-space:nowrap}
.page{display:grid;grid-template-columns:minmax(15rem,22rem) minmax(0,1fr);align-items:start}
nav.side{position:sticky;top:3.2rem;max-height:calc(100vh - 3.2rem);overflow:auto;padding:.5rem .75rem 2rem 1rem;
border-right:1px solid var(--line);font-size:.9rem}
nav.side summary{font-weight:600}
nav .jump{margin:.75rem 0 0}
.tree{white-space:nowrap;font-family:"Noto Sans Mono","DejaVu Sans Mono","Liberation Mono",Menlo,Consolas,monospace;
font-size:.85rem;line-height:1.6}
.tree details{padding-left:.9rem}
.tree>details{padding-left:0}
.tree details>a{display:block;padding-left:1.9rem}
.tree>a{display:block}
.tree summary{font-weight:400;cursor:pointer}
.tree a.again{color:var(--muted)}
.tree a.again::after{content:" \2197"}
main{padding:0 1.5rem 4rem;min-width:0}
section.element,section.group{border-bottom:1px solid var(--line);padding:1.1rem 0 1.3rem}
section:target h2{background:var(--panel);outline:2px solid var(--box-line);outline-offset:2px}
h2{font-size:1.3rem;margin:.1rem 0 .5rem}
h2 code{font-size:1em}
h2 .kind{font-size:.8rem;font-weight:400;color:var(--muted);border:1px solid var(--line);border-radius:3px;
padding:0 .3rem;vertical-align:middle}
h2.part{margin-top:2rem}
h3{font-size:1rem;margin:.9rem 0 .35rem}
dl.facts{display:grid;grid-template-columns:9.5rem minmax(0,1fr);gap:.3rem 1rem;margin:.3rem 0}
dt{color:var(--muted)}
dd{margin:0;min-width:0}
.model{overflow-wrap:anywhere}
.comments{border-left:3px solid var(--line);padding:.1rem .8rem;margin:.3rem 0 .6rem;color:var(--fg)}
.comments p{margin:0}
.diagram-box{overflow-x:auto;margin:.4rem 0 .6rem;padding:.2rem 0}
svg.diagram{display:block}
svg.diagram text{font-family:"Noto Sans Mono","DejaVu Sans Mono","Liberation Mono",Menlo,Consolas,monospace;
font-size:12px;fill:var(--fg)}
svg.diagram text.c{font-size:11px;fill:var(--muted)}
svg.diagram text.m{font-weight:700;fill:var(--mark)}
svg.diagram a text{fill:var(--link)}
svg.diagram a:hover rect,svg.diagram a:focus rect{stroke-width:2}
svg.diagram rect{stroke-width:1}
svg.diagram rect.n{fill:var(--box);stroke:var(--box-line)}
svg.diagram rect.t{fill:var(--text-box);stroke:var(--text-line);stroke-dasharray:4 3}
svg.diagram rect.k{fill:var(--keyword);stroke:var(--group-line)}
svg.diagram rect.g{fill:var(--group);stroke:var(--group-line)}
svg.diagram rect.r{fill:var(--ref);stroke:var(--ref-line)}
table{border-collapse:collapse;font-size:.92rem;max-width:100%}
th,td{border:1px solid var(--line);padding:.2rem .6rem;text-align:left;vertical-align:top}
th{background:var(--panel);font-weight:600}
td code{overflow-wrap:break-word}
.table-box{overflow-x:auto;max-width:100%}
.none{color:var(--muted);margin:.2rem 0}
#index .columns{display:block;columns:12rem}
#index .columns li{overflow:hidden;text-overflow:ellipsis}
pre.declarations{overflow-x:auto;background:var(--panel);padding:.5rem .75rem;border-radius:4px}
@media (max-width:760px){
html{scroll-padding-top:.5rem}
header.top{position:static}
form.find{margin-left:0;flex-basis:100%}
#search{width:100%;max-width:none}
.page{display:block}
nav.side{position:static;max-height:70vh;border-right:0;border-bottom:1px solid var(--line);padding:.5rem 1rem}
main{padding:0 1rem 3rem}
dl.facts{grid-template-columns:1fr;gap:0}
dd{margin:0 0 .4rem}
}
@media print{
:root{--bg:#fff;--fg:#000;--muted:#444;--link:#000;--panel:#f2f2f2}
body{font-size:11pt}
header.top{position:static;border:0;background:none;padding:0 0 .5rem}
form.find,#search-results,nav.side{display:none}
.page{display:block}
main{padding:0}
section.element,section.group{break-inside:auto;padding:.6rem 0}
h2,h3{break-after:avoid}
dl.facts{grid-template-columns:9rem minmax(0,1fr);gap:.1rem 1rem}
dd{margin:0}
.diagram-box{overflow:visible;break-inside:avoid}
tr{break-inside:avoid}
svg.diagram{max-width:100%;height:auto}
a{text-decoration:none}
}
)css";

// The element lookups run at once, so this must stand after the search box and the index in the
// page; with no search box, adding its listener would throw. Names are lower-cased once, in an
// array parallel to links, and show rebuilds the list by substring match; an empty text hides it.
// Typing stores the text in the address through replaceState, which adds no history entry and
// fires no hashchange, so it does not search twice. Going back, slice(8) drops "#search=", so
// "#search=a%20b" gives "a b"; a malformed escape throws, and the raw text is used. Closed details
// in main are opened before printing, since their content would not print.
const char* const html_script = R"js(
(function () {
  var input = document.getElementById('search');
  var results = document.getElementById('search-results');
  var count = document.getElementById('search-count');
  var links = Array.prototype.slice.call(document.querySelectorAll('#index-elements a'));
  var names = links.map(function (a) { return a.textContent.toLowerCase(); });
  function show(text) {
    results.textContent = '';
    var wanted = text.toLowerCase();
    if (!wanted) { results.hidden = true; count.textContent = ''; return; }
    var found = 0;
    for (var i = 0; i < links.length; i++) {
      if (names[i].indexOf(wanted) < 0) continue;
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = links[i].getAttribute('href');
      link.textContent = links[i].textContent;
      item.appendChild(link);
      results.appendChild(item);
      found++;
    }
    results.hidden = false;
    count.textContent = found === 1 ? '1 element' : found + ' elements';
  }
  function fromAddress() {
    var hash = location.hash;
    if (hash.indexOf('#search=') !== 0) return;
    var text = hash.slice(8);
    try { text = decodeURIComponent(text); } catch (e) {}
    input.value = text;
    show(text);
  }
  input.addEventListener('input', function () {
    show(input.value);
    if (history.replaceState) history.replaceState(null, '', '#search=' + encodeURIComponent(input.value));
  });
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
  var outline = document.querySelector('nav details.outline');
  if (outline && window.matchMedia && window.matchMedia('(max-width: 760px)').matches) outline.open = false;
  window.addEventListener('beforeprint', function () {
    Array.prototype.forEach.call(document.querySelectorAll('main details'), function (d) { d.open = true; });
  });
})();
)js";
