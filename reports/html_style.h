// The style sheet and the table-sorting script of the HTML page, inline in
// it so that the page needs no other file.
#ifndef KORVATH_REPORTS_HTML_STYLE_H_
#define KORVATH_REPORTS_HTML_STYLE_H_

// Fits a 1280-pixel screen; in print, A4 with smaller type. Colours stay in
// print (print-color-adjust), so the charts keep their legend.
inline constexpr char kPageStyle[] = R"(
*{box-sizing:border-box}
body{margin:0;font:14px/1.4 "DejaVu Sans",Verdana,sans-serif;color:#111;background:#fff;
 -webkit-print-color-adjust:exact;print-color-adjust:exact}
main{max-width:1240px;margin:0 auto;padding:16px 20px}
h1{font-size:22px;margin:0 0 8px}
h2{font-size:18px;margin:28px 0 8px;border-bottom:2px solid #0072B2;padding-bottom:2px}
dl.head{display:grid;grid-template-columns:max-content 1fr;gap:2px 16px;margin:0}
dl.head dt{font-weight:bold}dl.head dd{margin:0}
.chart{display:block;width:100%;height:auto;margin:4px 0}
.chart text{font-size:11px;fill:#222}
.axis text{text-anchor:end}.axis .grid{stroke:#ccc;stroke-width:1}
.axis .zero{stroke:#333;stroke-width:1.5}.axis text.note{text-anchor:start;font-style:italic}
.labels text{text-anchor:middle}.names text{text-anchor:end}
.legend{display:flex;flex-wrap:wrap;gap:4px 16px;font-size:13px;margin:4px 0 8px}
.legend i{display:inline-block;width:14px;height:14px;margin-right:5px;vertical-align:-2px;border:1px solid #333}
.pair{display:grid;grid-template-columns:1fr 1fr;gap:16px}
.scroll{overflow-x:auto}
table{border-collapse:collapse;font-size:12px;margin:6px 0;font-variant-numeric:tabular-nums}
th,td{padding:2px 6px;border-bottom:1px solid #ddd;text-align:right;white-space:nowrap}
th{background:#eef3f8;vertical-align:bottom;text-align:center}
thead tr:last-child th{text-align:right}
td.name,th.name{text-align:left}
tfoot td{font-weight:bold;border-top:2px solid #333}
table.sortable th[data-col]{cursor:pointer}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
tbody tr:nth-child(even){background:#f7f7f7}
p.note{font-size:13px;color:#333}
@page{size:A4;margin:12mm}
@media print{body{font-size:10px}main{max-width:none;padding:0}
 h1{font-size:16px}h2{font-size:13px;margin-top:14px}.legend,p.note{font-size:9px}
 table{font-size:7.5px}th,td{padding:1px 3px}h2{break-after:avoid}
 .chart,.legend,tr{break-inside:avoid}.scroll{overflow:visible}}
)";

// Sorts a table by the column of a clicked heading: by the data-v numbers of
// its cells where they have them, else by their text; a second click turns
// the order round. Ties keep the rows' first order (data-i).
inline constexpr char kPageScript[] = R"(
(function(){
  function key(cell){var v=cell.getAttribute('data-v');return v===null?null:Number(v);}
  function sort(th){
    var table=th.closest('table'),body=table.tBodies[0],col=Number(th.getAttribute('data-col'));
    var dir=th.getAttribute('aria-sort')==='ascending'?-1:1;
    table.querySelectorAll('th[aria-sort]').forEach(function(h){h.removeAttribute('aria-sort');});
    th.setAttribute('aria-sort',dir>0?'ascending':'descending');
    var rows=Array.prototype.slice.call(body.rows);
    rows.sort(function(a,b){
      var x=a.cells[col],y=b.cells[col],p=key(x),q=key(y);
      var r=(p!==null&&q!==null)?p-q:x.textContent.localeCompare(y.textContent);
      return r*dir||(a.getAttribute('data-i')-b.getAttribute('data-i'));});
    rows.forEach(function(r){body.appendChild(r);});
  }
  document.querySelectorAll('table.sortable th[data-col]').forEach(function(th){
    th.tabIndex=0;th.title='sort';
    th.addEventListener('click',function(){sort(th);});
    th.addEventListener('keydown',function(e){if(e.key==='Enter')sort(th);});
  });
})();
)";

#endif  // KORVATH_REPORTS_HTML_STYLE_H_
