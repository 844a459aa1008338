"""Loads a page in headless chromium through the DevTools protocol on a pipe.

Standard library only. Gives what the page logged, every request it made,
the time its load took, the figures its DOM holds and, on request, a
screenshot of the whole page and a print of it on A4.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

CHROMIUM_NAMES = ("chromium", "chromium-browser")

# What the page's DOM holds, read by the page's ids and data-v attributes.
READ_FIGURES = r"""
(function(){
  function v(id){var e=document.getElementById(id);return e?e.getAttribute('data-v'):null;}
  function rows(id){
    var t=document.getElementById(id);if(!t)return null;
    return Array.prototype.map.call(t.tBodies[0].rows,function(r){
      return Array.prototype.map.call(r.cells,function(c){
        return {text:c.textContent,v:c.getAttribute('data-v')};});});}
  function foot(id){
    var t=document.getElementById(id);if(!t||!t.tFoot)return null;
    return Array.prototype.map.call(t.tFoot.rows[0].cells,function(c){
      return {text:c.textContent,v:c.getAttribute('data-v')};});}
  return JSON.stringify({
    totalIn:v('total-in'),totalOut:v('total-out'),sessions:v('sessions'),
    failed:v('failed'),lines:v('lines'),recognised:v('recognised'),
    unlisted:v('unlisted'),
    period:document.getElementById('period').textContent,
    logs:document.getElementById('logs').textContent,
    days:rows('days'),daysTotal:foot('days'),hours:rows('hours'),
    links:rows('link-table'),categories:rows('category-table'),
    svgs:document.querySelectorAll('svg').length,
    dayChartElements:document.querySelector('#traffic-per-day svg')
      .querySelectorAll('*').length,
    scrollWidth:document.documentElement.scrollWidth,
    title:document.title});
})()
"""

# Clicks the Sessions heading of the links table twice and gives the
# session column after each click.
SORT_LINKS = r"""
(function(){
  var t=document.getElementById('link-table');
  var th=t.querySelector('th[data-col="1"]');
  function col(){return Array.prototype.map.call(t.tBodies[0].rows,
    function(r){return Number(r.cells[1].getAttribute('data-v'));});}
  th.click();var up=col();th.click();var down=col();
  return JSON.stringify({up:up,down:down});
})()
"""


def find_chromium():
    for name in CHROMIUM_NAMES:
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless chromium, driven over --remote-debugging-pipe."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="korvath-chromium-")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + self.profile,
                 "--remote-debugging-pipe", "--hide-scrollbars",
                 "--force-device-scale-factor=1"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def pipes_to_3_and_4():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(
            [chromium] + flags + ["about:blank"],
            # The child closes what isn't passed after pipes_to_3_and_4.
            pass_fds=(3, 4, to_browser_read, from_browser_write),
            preexec_fn=pipes_to_3_and_4, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.pending = b""
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:  # the browser may be gone already
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.pending:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed the pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method,
                   "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            event = self._read_message(deadline)
            self.events.append(event)
            if event.get("method") == method:
                return event

    def open_page(self, width, height):
        target = self.call("Target.createTarget", {"url": "about:blank"},
                           session=False)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True},
                             session=False)
        self.session = attached["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1,
                   "mobile": False})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"script failed: {result['exceptionDetails']}")
        return result["result"]["value"]


def load(page_path, screenshot=None, width=1280, height=900):
    """Loads the page; gives a dict of the figures, problems and timings."""
    chromium = find_chromium()
    if chromium is None:
        raise FileNotFoundError("chromium")
    url = "file://" + os.path.abspath(page_path)
    browser = Browser(chromium)
    try:
        browser.open_page(width, height)
        browser.events.clear()
        start = time.monotonic()
        browser.call("Page.navigate", {"url": url})
        browser.wait_for("Page.loadEventFired")
        load_seconds = time.monotonic() - start
        figures = json.loads(browser.evaluate(READ_FIGURES))
        sorted_links = json.loads(browser.evaluate(SORT_LINKS))
        # The print: A4 portrait, the page's own @page rules.
        pdf = browser.call("Page.printToPDF", {"preferCSSPageSize": True})
        pdf_bytes = base64.b64decode(pdf["data"])
        if screenshot:
            browser.call("Runtime.evaluate",
                         {"expression": "location.reload()"})
            browser.wait_for("Page.loadEventFired")
            metrics = browser.call("Page.getLayoutMetrics")
            size = metrics["cssContentSize"]
            shot = browser.call("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": width,
                         "height": size["height"], "scale": 1}})
            with open(screenshot, "wb") as out:
                out.write(base64.b64decode(shot["data"]))
        problems = []
        requests = []
        for event in browser.events:
            method = event.get("method")
            params = event.get("params", {})
            if method == "Runtime.consoleAPICalled":
                problems.append(f"console.{params.get('type')}: {params}")
            elif method == "Runtime.exceptionThrown":
                problems.append(f"exception: {params}")
            elif method == "Log.entryAdded":
                entry = params.get("entry", {})
                if entry.get("level") in ("error", "warning"):
                    problems.append(f"log: {entry.get('text')}")
            elif method == "Network.requestWillBeSent":
                requests.append(params["request"]["url"])
        return {"figures": figures, "sorted_links": sorted_links,
                "problems": problems, "requests": requests, "url": url,
                "load_seconds": load_seconds, "pdf_bytes": pdf_bytes}
    finally:
        browser.close()
